// The record of a unit from its jig test, and the station that keeps it: what goes into the
// record, which results make one at all, and where a program's settings send it.
#include "controller/controllersession.h"
#include "inprocesssim.h"
#include "jigresults.h"
#include "records/jigrecord.h"
#include "records/jigstation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QDateTime Start = QDateTime::fromString(QStringLiteral("2024-03-15T06:25:30.123Z"), Qt::ISODateWithMs);

JigTest::Step step(const char *name, const char *expected, const char *measured, bool passed, const char *reason = "")
{
    return JigResults::step(name, expected, measured, passed, reason);
}

// A result as JigTest::run leaves it for an identified ZO425 on ID 007.
JigTest::Result identifiedResult(const QList<JigTest::Step> &steps)
{
    return JigResults::identified(steps, QStringLiteral("24010042"), Start);
}

const QList<JigTest::Step> GoodSteps = JigResults::goodSteps();

} // namespace

Q_DECLARE_METATYPE(JigTest::Result)

class JigRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void shouldRecordEveryStepOfTheResult_data()
    {
        QTest::addColumn<JigTest::Result>("result");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<QStringList>("measured");

        QTest::newRow("all passed") << identifiedResult(GoodSteps) << "PASS"
                                    << QStringList { "ZO425 S/N 24010042 ID 007", "answered (2024/03/15  14:25:30)", "DI1", "none" };
        QList<JigTest::Step> stuck = GoodSteps;
        stuck[2] = step("DO1 alone", "DI1", "DI1 DI3", false);
        QTest::newRow("one step failed") << identifiedResult(stuck) << "FAIL"
                                         << QStringList { "ZO425 S/N 24010042 ID 007", "answered (2024/03/15  14:25:30)", "DI1 DI3", "none" };
        // A run stopped at its first failure has fewer steps; the record holds the ones that ran.
        QList<JigTest::Step> stopped = GoodSteps.mid(0, 2);
        stopped << step("Clock kept", "within 2 s of the PC", "no reply", false, "IE: No answer");
        QTest::newRow("stopped early") << identifiedResult(stopped) << "FAIL"
                                       << QStringList { "ZO425 S/N 24010042 ID 007", "answered (2024/03/15  14:25:30)", "no reply" };
        // A reply may carry any byte; PostgreSQL's text cannot hold a NUL.
        QList<JigTest::Step> nul = GoodSteps;
        nul[3].measured = QStringLiteral("D%1I").arg(QChar(0));
        nul[3].passed = false;
        QTest::newRow("NUL in a reply") << identifiedResult(nul) << "FAIL"
                                        << QStringList { "ZO425 S/N 24010042 ID 007", "answered (2024/03/15  14:25:30)", "DI1", QStringLiteral("D\u2400I") };
    }

    void shouldRecordEveryStepOfTheResult()
    {
        QFETCH(JigTest::Result, result);
        QFETCH(QString, verdict);
        QFETCH(QStringList, measured);

        const UnitRecord record = JigRecord::from(result, { QStringLiteral("Line 2"), QStringLiteral("王小明"), QStringLiteral("Fixture B") });
        QVERIFY2(record.whyInvalid().isEmpty(), qPrintable(record.whyInvalid()));
        QVERIFY(!record.recordId.isNull());
        QCOMPARE(record.serialNumber, QStringLiteral("24010042"));
        QCOMPARE(record.controllerId, QStringLiteral("007"));
        QCOMPARE(record.model, QStringLiteral("ZO425"));
        QCOMPARE(record.version, QStringLiteral("ZO425V05"));
        QCOMPARE(record.station, QStringLiteral("Line 2"));
        QCOMPARE(record.operatorName, QStringLiteral("王小明"));
        QCOMPARE(record.jigMapName, QStringLiteral("Fixture B"));
        QCOMPARE(record.start, Start);
        QCOMPARE(record.end, Start.addMSecs(1830));
        QCOMPARE(UnitRecord::verdictText(record.verdict), verdict);

        QCOMPARE(record.steps.size(), result.steps.size());
        QStringList kept;
        for (qsizetype i = 0; i < record.steps.size(); ++i) {
            const StepRecord &s = record.steps[i];
            QCOMPARE(s.index, int(i + 1));
            QCOMPARE(s.name, result.steps[i].name);
            QCOMPARE(s.expected, result.steps[i].expected);
            QCOMPARE(s.passed, result.steps[i].passed);
            QCOMPARE(s.why, result.steps[i].why);
            kept << s.measured;
        }
        QCOMPARE(kept, measured);
    }

    void shouldGiveEveryRecordItsOwnId()
    {
        const JigTest::Result result = identifiedResult(GoodSteps);
        const UnitRecord first = JigRecord::from(result, {});
        const UnitRecord second = JigRecord::from(result, {});
        QVERIFY(first.recordId != second.recordId);
    }

    // Without a serial number nothing can be counted or found again: no record is made, the
    // store is not touched and the operator is told.
    // The adapter pulled out mid-test and plugged in again: the unit is tested again from its
    // first step and that test is the result.
    void shouldTestTheUnitAgainWhenTheAdapterComesBack()
    {
        auto sim = InProcessSim::create({ "--jig" });
        ControllerSession session(sim->factory());
        session.setPause([](int) {});
        const LinkSettings line = LinkSettings::serial(QStringLiteral("ttyUSB0"), QStringLiteral("19200,e,8,1"));
        QVERIFY(session.open(line));
        JigStation::Setup setup;
        setup.station = QStringLiteral("Line 2");
        setup.operatorName = QStringLiteral("Li Wei");
        setup.options.settleMs = 0;
        sim->setVanishAfter(6);
        QStringList steps;
        const JigTest::Result result = JigStation::test(
            session, setup, [&](const JigTest::Step &step) { steps.append(step.name); },
            [&] {
                sim->plugBackIn();
                steps.append(QStringLiteral("again"));
                return session.open(line);
            });
        QVERIFY(result.passed());
        QCOMPARE(steps.count(QStringLiteral("again")), 1);
        QCOMPARE(steps.mid(steps.indexOf(QStringLiteral("again")) + 1).size(), result.steps.size());
    }

    void shouldKeepOnlyUnitsThatIdentifiedThemselves_data()
    {
        QTest::addColumn<JigTest::Result>("result");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("identified, passed") << identifiedResult(GoodSteps) << true;
        QList<JigTest::Step> failed = GoodSteps;
        failed[1] = step("Set clock", "answered", "no reply", false, "AA: No answer");
        QTest::newRow("identified, failed") << identifiedResult(failed) << true;

        JigTest::Result silent;
        silent.unit.stage = Identification::Stage::NotFound;
        silent.unit.why = QStringLiteral("No answer to 000AS");
        silent.steps = { step("Identify", "a controller answering ID 000", "not identified", false, "No answer to 000AS") };
        silent.start = Start;
        silent.end = Start.addSecs(4);
        QTest::newRow("nothing answered") << silent << false;

        JigTest::Result noSerial = identifiedResult({ step("Identify", "a controller answering ID 007", "not identified", false) });
        noSerial.unit.stage = Identification::Stage::NoSerial;
        noSerial.unit.serial.reset();
        noSerial.unit.why = QStringLiteral("AS: No answer");
        QTest::newRow("version but no serial number") << noSerial << false;
    }

    void shouldKeepOnlyUnitsThatIdentifiedThemselves()
    {
        QFETCH(JigTest::Result, result);
        QFETCH(bool, recorded);
        QTemporaryDir dir;
        const std::optional<RecordStoreSettings> store = RecordStoreSettings::parse(QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("records.sqlite")));
        QVERIFY(store);
        JigStation station(*store, dir.filePath(QStringLiteral("pending.jsonl")));
        JigStation::Setup setup;
        setup.station = QStringLiteral("  Line 2 ");
        setup.operatorName = QStringLiteral("Li Wei");

        const JigStation::Unit unit = station.keep(result, setup);
        QCOMPARE(unit.record.has_value(), recorded);
        QCOMPARE(unit.kept.place, recorded ? RecordKeeper::Place::Store : RecordKeeper::Place::Nowhere);
        QCOMPARE(unit.kept.waiting, 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("pending.jsonl"))));
        const std::optional<RecordStore::DayCounters> counted = station.counters(QStringLiteral("Line 2"), Start.toLocalTime().date());
        QVERIFY2(counted, qPrintable(station.why()));
        QCOMPARE(counted->records, recorded ? 1 : 0);
        if (!recorded) {
            QVERIFY2(unit.kept.why.contains(result.unit.why), qPrintable(unit.kept.why));
            return;
        }
        UnitRecord back;
        QCOMPARE(station.store().find(unit.record->recordId, &back), RecordStore::FindResult::Found);
        QCOMPARE(back, *unit.record);
        QCOMPARE(back.station, QStringLiteral("Line 2"));
        QCOMPARE(back.jigMapName, JigMap::defaultMap().name());
    }

    void shouldRefuseASetupWithoutStationOrOperator_data()
    {
        QTest::addColumn<QString>("stationName");
        QTest::addColumn<QString>("operatorName");
        QTest::addColumn<int>("problem");
        QTest::newRow("both named") << "Line 2" << "Li Wei" << int(JigStation::SetupProblem::None);
        QTest::newRow("no station") << "" << "Li Wei" << int(JigStation::SetupProblem::NoStation);
        QTest::newRow("station of blanks") << " \t " << "Li Wei" << int(JigStation::SetupProblem::NoStation);
        QTest::newRow("no operator") << "Line 2" << "" << int(JigStation::SetupProblem::NoOperator);
        QTest::newRow("neither: the station first") << "" << "  " << int(JigStation::SetupProblem::NoStation);
    }

    void shouldRefuseASetupWithoutStationOrOperator()
    {
        QFETCH(QString, stationName);
        QFETCH(QString, operatorName);
        QFETCH(int, problem);
        JigStation::Setup setup;
        setup.station = stationName;
        setup.operatorName = operatorName;
        QCOMPARE(int(JigStation::setupProblem(setup)), problem);
        QCOMPARE(JigStation::problemText(JigStation::setupProblem(setup)).isEmpty(), problem == int(JigStation::SetupProblem::None));
    }

    // The window's settings and the command line's options name the map and the store the same
    // way; an empty setting means the default, a wrong one is refused with its reason.
    void shouldChooseMapAndStoreFromSettings_data()
    {
        QTest::addColumn<QString>("mapSetting");
        QTest::addColumn<QString>("mapName");       // empty: refused
        QTest::addColumn<QString>("storeSetting");
        QTest::addColumn<QString>("storeShown");    // empty: refused
        QTest::newRow("both empty") << "" << "Simulator jig" << "" << QStringLiteral("sqlite:") + RecordStoreSettings::defaultSqlitePath();
        QTest::newRow("blanks are empty") << "   " << "Simulator jig" << " " << QStringLiteral("sqlite:") + RecordStoreSettings::defaultSqlitePath();
        QTest::newRow("a file and PostgreSQL") << "fixture-b.map" << "Fixture B" << "postgresql://line:secret@db.local/records"
                                               << "postgresql://line@db.local/records";
        QTest::newRow("a damaged map") << "damaged.map" << "" << "sqlite:/srv/records.sqlite" << "sqlite:/srv/records.sqlite";
        QTest::newRow("a map that is not there") << "missing.map" << "" << "sqlite:" << QStringLiteral("sqlite:") + RecordStoreSettings::defaultSqlitePath();
        QTest::newRow("a store of no known kind") << "" << "Simulator jig" << "mysql://db/records" << "";
        QTest::newRow("a relative SQLite file") << "" << "Simulator jig" << "sqlite:records.sqlite" << "";
    }

    void shouldChooseMapAndStoreFromSettings()
    {
        QFETCH(QString, mapSetting);
        QFETCH(QString, mapName);
        QFETCH(QString, storeSetting);
        QFETCH(QString, storeShown);
        QTemporaryDir dir;
        QFile good(dir.filePath(QStringLiteral("fixture-b.map")));
        QVERIFY(good.open(QIODevice::WriteOnly));
        good.write("name = Fixture B\nDO1 = DI1\nDO2 = DI2\nDO3 = DI3\nDO4 = none\n");
        good.close();
        QFile damaged(dir.filePath(QStringLiteral("damaged.map")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("name = Fixture B\nDO1 = DI1\nDO2 = DI9\n");
        damaged.close();

        const QString mapPath = mapSetting.trimmed().isEmpty() ? mapSetting : dir.filePath(mapSetting);
        QString mapError;
        const std::optional<JigMap> map = JigMap::fromSetting(mapPath, &mapError);
        QCOMPARE(map.has_value(), !mapName.isEmpty());
        if (map)
            QCOMPARE(map->name(), mapName);
        else
            QVERIFY2(mapError.contains(mapPath), qPrintable(mapError));

        QString storeError;
        const std::optional<RecordStoreSettings> store = RecordStoreSettings::fromSetting(storeSetting, &storeError);
        QCOMPARE(store.has_value(), !storeShown.isEmpty());
        if (store)
            QCOMPARE(store->displayString(), storeShown);
        else
            QVERIFY(!storeError.isEmpty());
    }
};

QTEST_GUILESS_MAIN(JigRecordTest)
#include "jigrecordtest.moc"
