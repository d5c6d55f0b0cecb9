#include "records/recordstoresettings.h"

#include <QTest>
#include <QUrl>
#include <QUrlQuery>

using Backend = RecordStoreSettings::Backend;

class RecordStoreSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldReadConnectionString_data();
    void shouldReadConnectionString();
    void shouldRefuseConnectionString_data();
    void shouldRefuseConnectionString();
};

void RecordStoreSettingsTest::shouldReadConnectionString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("backend");
    QTest::addColumn<QString>("place");   // SQLite file, or host:port/database
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    QTest::newRow("sqlite file") << "sqlite:/var/lib/zu42/records.sqlite" << int(Backend::Sqlite)
                                 << "/var/lib/zu42/records.sqlite" << "" << "";
    QTest::newRow("sqlite default") << "sqlite:" << int(Backend::Sqlite) << RecordStoreSettings::defaultSqlitePath() << "" << "";
    QTest::newRow("full") << "postgresql://qa:s3cret@db.line2.local:5433/zu42" << int(Backend::Postgresql)
                          << "db.line2.local:5433/zu42" << "qa" << "s3cret";
    QTest::newRow("default port") << "postgres://qa@10.0.0.5/zu42" << int(Backend::Postgresql) << "10.0.0.5:5432/zu42" << "qa" << "";
    QTest::newRow("IPv6") << "postgresql://qa@[::1]:6000/zu42" << int(Backend::Postgresql) << "::1:6000/zu42" << "qa" << "";
    QTest::newRow("encoded") << "postgresql://q%40a:p%3Aw%2F%23@h/my%20db" << int(Backend::Postgresql)
                             << "h:5432/my db" << "q@a" << "p:w/#";
    QTest::newRow("socket folder") << "postgresql://zu42@/test?host=/tmp/x%20y/pg" << int(Backend::Postgresql)
                                   << "/tmp/x y/pg:5432/test" << "zu42" << "";
    QTest::newRow("ssl required") << "postgresql://qa@db.line2.local/zu42?sslmode=require" << int(Backend::Postgresql)
                                  << "db.line2.local:5432/zu42" << "qa" << "";
    QTest::newRow("socket folder, ssl off") << "postgresql://zu42@/test?host=/tmp/pg&sslmode=disable" << int(Backend::Postgresql)
                                            << "/tmp/pg:5432/test" << "zu42" << "";
}

void RecordStoreSettingsTest::shouldReadConnectionString()
{
    QFETCH(QString, text);
    QFETCH(int, backend);
    QFETCH(QString, place);
    QFETCH(QString, user);
    QFETCH(QString, password);

    QString error;
    const std::optional<RecordStoreSettings> s = RecordStoreSettings::parse(text, &error);
    QVERIFY2(s, qPrintable(error));
    QCOMPARE(int(s->backend), backend);
    QCOMPARE(s->backend == Backend::Sqlite ? s->sqlitePath : QStringLiteral("%1:%2/%3").arg(s->host).arg(s->port).arg(s->database), place);
    QCOMPARE(s->user, user);
    QCOMPARE(s->password, password);
    // The driver is asked for the encryption the text asks for, and for nothing else.
    const QString sslMode = QUrlQuery(QUrl(text)).queryItemValue(QStringLiteral("sslmode"));
    QCOMPARE(s->sslMode, sslMode);
    QCOMPARE(s->driverOptions(), sslMode.isEmpty() ? QString() : QStringLiteral(";sslmode=") + sslMode);

    // What the settings field shows must read back to the same store, and never show the password.
    const std::optional<RecordStoreSettings> again = RecordStoreSettings::parse(s->toString(), &error);
    QVERIFY2(again, qPrintable(s->toString() + QStringLiteral(": ") + error));
    QCOMPARE(again->toString(), s->toString());
    QCOMPARE(again->password, password);
    QCOMPARE(again->host, s->host);
    QCOMPARE(again->sslMode, s->sslMode);
    QVERIFY(password.isEmpty() || !s->displayString().contains(password));
}

void RecordStoreSettingsTest::shouldRefuseConnectionString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("other database") << "mysql://h/db" << "neither sqlite:";
    QTest::newRow("bare path") << "/var/lib/records.sqlite" << "neither sqlite:";
    QTest::newRow("relative file") << "sqlite:records.sqlite" << "not an absolute path";
    QTest::newRow("no database") << "postgresql://qa@h" << "names no database";
    QTest::newRow("port 0") << "postgresql://h:0/db" << "port must be 1 to 65535";
    QTest::newRow("port too big") << "postgresql://h:70000/db" << "not a valid URI";
    QTest::newRow("unknown option") << "postgresql://h/db?application_name=x" << "option \"application_name\"";
    QTest::newRow("sslmode not libpq's") << "postgresql://h/db?sslmode=on" << "sslmode wants one of disable, allow";
    QTest::newRow("sslmode twice") << "postgresql://h/db?sslmode=require&sslmode=disable" << "sslmode wants one of";
    QTest::newRow("two hosts") << "postgresql://h/db?host=/tmp" << "option \"host\"";
}

void RecordStoreSettingsTest::shouldRefuseConnectionString()
{
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!RecordStoreSettings::parse(text, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

QTEST_GUILESS_MAIN(RecordStoreSettingsTest)
#include "recordstoresettingstest.moc"
