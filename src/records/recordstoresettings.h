#pragma once

#include <QString>
#include <optional>

// Where the records go, as one connection string that fits in a settings field:
//
//   sqlite:                      the file records.sqlite in the user's application data folder
//   sqlite:/path/records.sqlite  that file (an absolute path; on Windows sqlite:C:/...)
//   postgresql://user[:password]@host[:port]/database
//   postgresql://user@/database?host=/run/zu42   a Unix socket folder, as libpq writes it
//   postgresql://user@host/database?sslmode=require   encrypted (sslmode as libpq takes it:
//                                disable, allow, prefer, require, verify-ca, verify-full)
//
// The PostgreSQL form is the URI libpq and psql take, so the same text can be tried with psql.
// User, password and folder are percent-encoded where they hold reserved characters.
struct RecordStoreSettings
{
    enum class Backend { Sqlite, Postgresql };

    Backend backend = Backend::Sqlite;
    QString sqlitePath;    // the database file
    QString host;          // name, address, or a socket folder (starts with '/'); empty: libpq's default
    int port = 5432;
    QString database;
    QString user;
    QString password;
    QString sslMode;       // empty: libpq's default

    // The embedded database file in the application data folder.
    // Where the records of this PC live unless the settings name another store.
    static QString dataFolder();
    static RecordStoreSettings defaultSettings();
    static QString defaultSqlitePath();

    // Nothing and why when the text is not one of the forms above.
    static std::optional<RecordStoreSettings> parse(const QString &text, QString *why = nullptr);
    // The store a program's setting names: the text as parse() reads it, or, when the setting is
    // empty, the default store. Every program that keeps records chooses its store this way.
    static std::optional<RecordStoreSettings> fromSetting(const QString &text, QString *why = nullptr);
    // The text parse() reads back, password included.
    QString toString() const;
    // For messages and logs: the same without the password.
    QString displayString() const;
    // What the PostgreSQL driver takes besides host, port, database, user and password, each
    // after a ';' as QSqlDatabase::setConnectOptions() joins them; empty for none.
    QString driverOptions() const;
};
