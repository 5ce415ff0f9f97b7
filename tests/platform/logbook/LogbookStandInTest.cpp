#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>

#include "LogbookRecordFixtures.h"
#include "host/InterfaceIds.h"
#include "logbook/LogbookStandIn.h"

using platform::LogbookStandIn;

namespace {

using ecs_test::kAll;
constexpr uint64_t kT0 = 1700000000000;

class LogbookStandInTest : public ::testing::Test {
protected:
    std::shared_ptr<LogbookStandIn> open() { return std::make_shared<LogbookStandIn>(dir.path()); }

    QTemporaryDir dir;
};

TEST_F(LogbookStandInTest, EveryRecordKindSurvivesARestartWhole)
{
    const auto actual = ecs_test::fullSettingsRecord<LogRecordSettingsActual>(kT0);
    const auto changed = ecs_test::fullSettingsRecord<LogRecordSettingsChanged>(kT0 + 5000);

    LogRecordOperationalMark mark;
    mark.time = kT0 + 1000;
    mark.timeZoneOffset = -300;
    mark.lat = 99999;
    mark.lon = 99999;
    mark.modeIndicator = 'D';
    mark.hdop = 99999;
    mark.cog = std::numeric_limits<double>::quiet_NaN();
    mark.sog = 3.5;
    mark.hdt = 271.5;
    mark.depth = 14.2;
    mark.number = 77; // assigned by the logbook, not taken from the caller
    mark.name = "Pilot on board";
    mark.screenshotPath = "/opt/velmora/zephra/var/screenshots/a.png";

    LogRecordEnc enc;
    enc.time = kT0 + 2000;
    enc.lat = 59.5;
    enc.lon = 24.25;
    enc.chartName = "EE5M1234";
    enc.issueDate = 1690000000;
    enc.updateNumber = 12;
    enc.updateDate = 1695000000;
    enc.edition = 4;

    LogRecordEncInstall install;
    install.time = kT0 + 3000;
    install.action = 7;
    install.text = R"({"results":["Installed EE5M1234","Ошибка"]})";

    LogRecordManualObservation observation;
    observation.time = kT0 + 4000;
    observation.lat = 59.1;
    observation.lon = 24.1;
    observation.modeIndicator = 'A';
    observation.sog = 12.0;
    observation.lines.push_back({"Gyro", static_cast<int64_t>(kT0), 'B', 45.0, kLogRecordNoValue, "LIGHTS", "Keri",
                                 59.7, 25.0});
    observation.lines.push_back({"Radar", static_cast<int64_t>(kT0 + 1), 'D', kLogRecordNoValue, 2.5, "", "", 59.6, 24.9});
    observation.discrepancyBearing = 123.0;
    observation.applyStatus = true;

    LogRecordRawSensorData raw;
    raw.time = kT0 + 6000;
    raw.sensorId = "gnss-1";
    raw.sensorName = "GPS 1";
    raw.sensorPriority = std::numeric_limits<uint64_t>::max();
    raw.sensorActive = true;
    raw.dataType = 3;
    raw.content = std::string("$GPGGA,\xff\x00,*47\r\n", 15); // not UTF-8, with a NUL: kept byte for byte

    LogRecordTrack track;
    track.time = kT0 + 7000;
    track.lat = 59.0;
    track.navMode = 'A';
    track.bladeRotation = 1.5f;
    track.bladeRotationReserved[23] = 0xAB;

    LogRecordAlarm alarm;
    alarm.time = kT0 + 8000;
    alarm.alertId = 3097;
    alarm.priority = 'A';
    alarm.state = 'V';
    alarm.description = "Person overboard";

    {
        auto logbook = open();
        ASSERT_TRUE(logbook->isOpen());
        uint64_t id = 0;
        ASSERT_TRUE(logbook->insertSettingsActualRecord(&actual));
        ASSERT_TRUE(logbook->insertSettingsChangedRecord(&changed));
        ASSERT_TRUE(logbook->insertOperationalMark(mark, id));
        ASSERT_TRUE(logbook->insertEncRecord(enc, id));
        ASSERT_TRUE(logbook->insertEncInstall(install, id));
        ASSERT_TRUE(logbook->insertManualObservation(observation, id));
        ASSERT_NE(logbook->seed(raw), 0u);
        ASSERT_NE(logbook->seed(track), 0u);
        ASSERT_NE(logbook->seed(alarm), 0u);
    }

    auto logbook = open();
    ASSERT_TRUE(logbook->isOpen());
    uint64_t count = 0;

    std::vector<LogRecordSettingsAll> settings;
    ASSERT_TRUE(logbook->selectSettings(0, kAll, 0, 1, settings, count));
    ASSERT_EQ(settings.size(), 2u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(settings[0].type, LogRecordType::SettingsChanged);
    EXPECT_EQ(settings[1].type, LogRecordType::SettingsActual);
    EXPECT_NE(settings[0].id, 0u);
    ecs_test::expectSameSettings(settings[0], changed);
    ecs_test::expectSameSettings(settings[1], actual);

    std::vector<LogRecordOperationalMark> marks;
    ASSERT_TRUE(logbook->selectOperationalMarks(0, kAll, marks, count));
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].number, 1);
    EXPECT_EQ(marks[0].timeZoneOffset, -300);
    EXPECT_EQ(marks[0].type, LogRecordType::OperationalMark);
    EXPECT_EQ(marks[0].modeIndicator, 'D');
    EXPECT_TRUE(std::isnan(marks[0].cog));
    EXPECT_EQ(marks[0].hdt, mark.hdt);
    EXPECT_FALSE(marks[0].rotation.has_value());
    EXPECT_EQ(marks[0].depth, mark.depth);
    EXPECT_EQ(marks[0].name, mark.name);
    EXPECT_FALSE(marks[0].description.has_value());
    EXPECT_EQ(marks[0].screenshotPath, mark.screenshotPath);

    std::vector<LogRecordEnc> encs;
    ASSERT_TRUE(logbook->selectEnc(0, kAll, 0, 1, encs, count));
    ASSERT_EQ(encs.size(), 1u);
    EXPECT_EQ(encs[0].chartName, "EE5M1234");
    EXPECT_EQ(encs[0].issueDate, enc.issueDate);
    EXPECT_EQ(encs[0].updateNumber, enc.updateNumber);
    EXPECT_EQ(encs[0].updateDate, enc.updateDate);
    EXPECT_EQ(encs[0].edition, enc.edition);
    EXPECT_EQ(encs[0].lon, enc.lon);

    std::vector<LogRecordEncInstall> installs;
    ASSERT_TRUE(logbook->selectEncInstall(0, kAll, 1, 1, installs, count));
    ASSERT_EQ(installs.size(), 1u);
    EXPECT_EQ(installs[0].action, 7);
    EXPECT_EQ(installs[0].text, install.text);

    std::vector<LogRecordManualObservation> observations;
    ASSERT_TRUE(logbook->selectManualObservations(0, kAll, 0, 1, observations, count));
    ASSERT_EQ(observations.size(), 1u);
    const auto& o = observations[0];
    EXPECT_EQ(o.modeIndicator, observation.modeIndicator);
    EXPECT_FALSE(o.hdop.has_value());
    EXPECT_EQ(o.sog, observation.sog);
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_EQ(o.lines[0].objectName, "Keri");
    EXPECT_EQ(o.lines[0].mode, 'B');
    EXPECT_TRUE(ecs_test::sameBits(o.lines[0].distance, kLogRecordNoValue));
    EXPECT_EQ(o.lines[1].time, static_cast<int64_t>(kT0 + 1));
    EXPECT_EQ(o.lines[1].distance, 2.5);
    EXPECT_TRUE(ecs_test::sameBits(o.observedLat, kLogRecordNoValue));
    EXPECT_EQ(o.discrepancyBearing, 123.0);
    EXPECT_TRUE(o.applyStatus);

    std::vector<LogRecordRawSensorData> raws;
    ASSERT_TRUE(logbook->selectRawSensorData(0, kAll, 0, 1, raws, count));
    ASSERT_EQ(raws.size(), 1u);
    EXPECT_EQ(raws[0].content, raw.content);
    EXPECT_EQ(raws[0].sensorPriority, raw.sensorPriority);
    EXPECT_TRUE(raws[0].sensorActive);

    std::vector<LogRecordTrack> tracks;
    ASSERT_TRUE(logbook->selectTrack(0, kAll, 0, 1, tracks, count));
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks[0].navMode, static_cast<int32_t>('A'));
    EXPECT_EQ(tracks[0].bladeRotation, 1.5f);
    EXPECT_EQ(tracks[0].bladeRotationReserved[23], 0xAB);
    EXPECT_FALSE(tracks[0].lon.has_value());

    std::vector<LogRecordAlarm> alarms;
    ASSERT_TRUE(logbook->selectAlarms(0, kAll, 0, 1, alarms, count));
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].alertId, 3097);
    EXPECT_EQ(alarms[0].lat, -999.0);
    EXPECT_EQ(alarms[0].description, "Person overboard");

    // Numbering goes on where it stopped.
    uint64_t id = 0;
    ASSERT_TRUE(logbook->insertOperationalMark(LogRecordOperationalMark(), id));
    LogRecordOperationalMark second;
    ASSERT_TRUE(logbook->selectOperationalMark(2, second));
    EXPECT_EQ(second.id, id);
}

TEST_F(LogbookStandInTest, InsertCopiesTheSettingsRecordAndForcesItsType)
{
    auto logbook = open();
    auto record = std::make_unique<LogRecordSettingsChanged>(ecs_test::fullSettingsRecord<LogRecordSettingsChanged>(kT0));
    record->type = 0;
    ASSERT_TRUE(logbook->insertSettingsChangedRecord(record.get()));
    EXPECT_EQ(record->id, 0u); // the caller's record is left alone
    record.reset();
    const auto stored = logbook->records(LogRecordType::SettingsChanged);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->type, LogRecordType::SettingsChanged);
    EXPECT_TRUE(logbook->records(LogRecordType::SettingsActual).empty());
    EXPECT_FALSE(logbook->insertSettingsActualRecord(nullptr));
    EXPECT_FALSE(logbook->insertSettingsChangedRecord(nullptr));
}

TEST_F(LogbookStandInTest, AbsentSettingsMembersStayAbsent)
{
    auto logbook = open();
    LogRecordSettingsActual sparse;
    sparse.time = kT0;
    sparse.safetyDepth = 0.0;
    sparse.addedDisplayGroups = std::vector<std::string>();
    ASSERT_TRUE(logbook->insertSettingsActualRecord(&sparse));
    std::vector<LogRecordSettingsAll> out;
    uint64_t count = 0;
    ASSERT_TRUE(logbook->selectSettings(0, kAll, 0, 1, out, count));
    ASSERT_EQ(out.size(), 1u);
    ecs_test::expectSameSettings(out[0], sparse);
    EXPECT_FALSE(out[0].riverMode.has_value());
    EXPECT_FALSE(out[0].excludedDisplayGroups.has_value());
    ASSERT_TRUE(out[0].addedDisplayGroups.has_value());
    EXPECT_TRUE(out[0].addedDisplayGroups->empty());
}

TEST_F(LogbookStandInTest, ClosedLogbookRefusesEverythingAndStoresNothing)
{
    auto logbook = open();
    logbook->setOpen(false);
    EXPECT_FALSE(logbook->isOpen());
    const auto actual = ecs_test::fullSettingsRecord<LogRecordSettingsActual>(kT0);
    uint64_t id = 0;
    uint64_t count = 0;
    EXPECT_FALSE(logbook->insertSettingsActualRecord(&actual));
    EXPECT_FALSE(logbook->insertOperationalMark(LogRecordOperationalMark(), id));
    EXPECT_FALSE(logbook->insertEncRecord(LogRecordEnc(), id));
    EXPECT_FALSE(logbook->recordEchoSentenceChoice(0));
    std::vector<LogRecordSettingsAll> settings(3);
    EXPECT_FALSE(logbook->selectSettings(0, kAll, 0, 1, settings, count));
    EXPECT_TRUE(settings.empty());

    logbook->setOpen(true);
    EXPECT_TRUE(logbook->isOpen());
    EXPECT_TRUE(logbook->records(LogRecordType::SettingsActual).empty());
    EXPECT_TRUE(logbook->records(LogRecordType::OperationalMark).empty());
}

TEST_F(LogbookStandInTest, FailNextFailsOneCallOfThatOperation)
{
    auto logbook = open();
    uint64_t id = 0;
    logbook->failNext(LogbookStandIn::Operation::InsertEncRecord);
    EXPECT_FALSE(logbook->insertEncRecord(LogRecordEnc(), id));
    EXPECT_TRUE(logbook->insertEncInstall(LogRecordEncInstall(), id));
    EXPECT_TRUE(logbook->insertEncRecord(LogRecordEnc(), id));
    EXPECT_EQ(logbook->records(LogRecordType::Enc).size(), 1u);
}

TEST_F(LogbookStandInTest, MarksAreNumberedAndUpdatedByNumber)
{
    auto logbook = open();
    uint64_t first = 0;
    uint64_t second = 0;
    LogRecordOperationalMark mark;
    mark.time = kT0;
    mark.description = "Anchored";
    ASSERT_TRUE(logbook->insertOperationalMark(mark, first));
    mark.time = kT0 + 1000;
    ASSERT_TRUE(logbook->insertOperationalMark(mark, second));
    EXPECT_NE(first, second);

    uint64_t recordId = 0;
    ASSERT_TRUE(logbook->updateOperationalMark(kT0 + 9000, 120, 2, std::string("Buoy 7"), std::nullopt, recordId));
    EXPECT_EQ(recordId, second);
    LogRecordOperationalMark read;
    ASSERT_TRUE(logbook->selectOperationalMark(2, read));
    EXPECT_EQ(read.number, 2);
    EXPECT_EQ(read.name, std::optional<std::string>("Buoy 7"));
    EXPECT_EQ(read.description, std::optional<std::string>("Anchored"));
    EXPECT_EQ(read.time, kT0 + 1000); // the mark keeps its moment

    ASSERT_TRUE(logbook->selectOperationalMark(1, read));
    EXPECT_FALSE(read.name.has_value());
    EXPECT_FALSE(logbook->updateOperationalMark(kT0, 0, 3, std::string("x"), std::nullopt, recordId));
    EXPECT_FALSE(logbook->selectOperationalMark(3, read));
}

TEST_F(LogbookStandInTest, CreatesItsDirectoryAndFailsCleanlyWhereItCannot)
{
    const QString nested = dir.filePath("a/b/logbook");
    auto created = std::make_shared<LogbookStandIn>(nested);
    EXPECT_TRUE(created->isOpen());
    EXPECT_TRUE(QFile::exists(QDir(nested).filePath(LogbookStandIn::kFileName)));

    QFile blocker(dir.filePath("not-a-directory"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto broken = std::make_shared<LogbookStandIn>(blocker.fileName());
    EXPECT_FALSE(broken->isOpen());
    uint64_t id = 0;
    EXPECT_FALSE(broken->insertEncRecord(LogRecordEnc(), id));
    EXPECT_EQ(broken->seed(LogRecordTrack()), 0u);
    EXPECT_TRUE(broken->records(LogRecordType::Track).empty());
}

TEST_F(LogbookStandInTest, EchoSentenceChoicesAreRecordedAndKept)
{
    {
        auto logbook = open();
        EXPECT_FALSE(logbook->lastEchoSentenceChoice().has_value());
        EXPECT_TRUE(logbook->recordEchoSentenceChoice(0));
        EXPECT_TRUE(logbook->recordEchoSentenceChoice(1));
        EXPECT_FALSE(logbook->recordEchoSentenceChoice(2));
        EXPECT_TRUE(logbook->recordEchoSentenceChoice(-1));
    }
    auto logbook = open();
    EXPECT_EQ(logbook->echoSentenceChoices(), (std::vector<int>{0, 1, -1}));
    EXPECT_EQ(logbook->lastEchoSentenceChoice(), std::optional<int>(-1));
}

TEST_F(LogbookStandInTest, DamagedRecordIsReportedWithoutLosingTheOthers)
{
    auto logbook = open();
    LogRecordEnc enc;
    uint64_t id = 0;
    enc.time = kT0;
    ASSERT_TRUE(logbook->insertEncRecord(enc, id));
    enc.time = kT0 + 1;
    enc.chartName = "damaged";
    uint64_t damagedId = 0;
    ASSERT_TRUE(logbook->insertEncRecord(enc, damagedId));

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(logbook->databasePath()).constData(), &db), SQLITE_OK);
    const std::string sql = "UPDATE enc SET body = x'0102' WHERE id = " + std::to_string(damagedId);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::vector<LogRecordEnc> out;
    uint64_t count = 0;
    EXPECT_FALSE(logbook->selectEnc(0, kAll, 0, 1, out, count));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].id, id);
}

TEST_F(LogbookStandInTest, PluginHandsOutItselfAndDescribesItself)
{
    auto logbook = open();
    EXPECT_EQ(logbook->getLogBook().get(), static_cast<ILogBook*>(logbook.get()));
    EXPECT_EQ(logbook->interfaceInfo().uuid, interface_ids::kLogbook);
    EXPECT_EQ(logbook->interfaceInfo().name, "ILogbookPlugin");
}

} // namespace

namespace {

// The stand-in's own report lines, as Qt's message handler receives them.
QStringList g_reports;

void keepReport(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (text.startsWith("logbook stand-in:")) {
        g_reports << QString(type == QtCriticalMsg ? "ERROR " : "WARNING ") + text;
    }
}

// A full disk refuses every record of every sensor, many a second: its first refusal is
// reported, the others are counted, one line a minute while it lasts and one when the disk has
// room again.
TEST(LogbookStandInMediaTest, InsertsRefusedByAFullMediumAreReportedOnceAndThenOnceAMinute)
{
    const QString media = qEnvironmentVariable("ECS_TEST_MEDIA");
    if (media.isEmpty()) {
        GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
    }
    const QString directory = media + "/stick/full-logbook";
    ASSERT_TRUE(QDir().mkpath(directory));
    g_reports.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepReport);
    {
        std::atomic<int64_t> clockMs{1000000};
        auto logbook = std::make_shared<LogbookStandIn>(directory);
        logbook->setClock([&clockMs] { return clockMs.load(); });
        ASSERT_TRUE(logbook->isOpen());
        // What room is left goes to a file, so that it can be given back later.
        const QString filler = media + "/stick/filler";
        {
            QFile file(filler);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            for (const int chunk : {1 << 20, 4096}) {
                const QByteArray bytes(chunk, 'f');
                while (file.write(bytes) == chunk) {
                }
            }
        }
        LogRecordRawSensorData raw;
        raw.content = std::string(900, 'x');
        int stored = 0;
        while (stored < 10000) {
            raw.time = kT0 + static_cast<uint64_t>(stored);
            if (logbook->seed(raw) == 0) {
                break;
            }
            ++stored;
        }
        ASSERT_LT(stored, 10000) << "the medium never filled";
        ASSERT_EQ(g_reports.size(), 1) << g_reports.join('\n').toStdString();
        EXPECT_TRUE(g_reports[0].startsWith("ERROR logbook stand-in: insert into ")) << g_reports[0].toStdString();
        EXPECT_TRUE(g_reports[0].endsWith("; further failures are counted")) << g_reports[0].toStdString();

        for (int i = 0; i < 50; ++i) {
            raw.time += 1;
            EXPECT_EQ(logbook->seed(raw), 0u);
            clockMs += 1000;
        }
        EXPECT_EQ(g_reports.size(), 1);
        clockMs += 10000;
        raw.time += 1;
        EXPECT_EQ(logbook->seed(raw), 0u);
        ASSERT_EQ(g_reports.size(), 2) << g_reports.join('\n').toStdString();
        EXPECT_TRUE(g_reports[1].startsWith("ERROR logbook stand-in: 51 more inserts failed in the last minute"))
            << g_reports[1].toStdString();

        ASSERT_TRUE(QFile::remove(filler));
        raw.time += 1;
        raw.content = "$GPRMC";
        EXPECT_NE(logbook->seed(raw), 0u);
        ASSERT_EQ(g_reports.size(), 3) << g_reports.join('\n').toStdString();
        EXPECT_EQ(g_reports[2].toStdString(),
                  "WARNING logbook stand-in: inserts succeed again; 0 more failed since the last report");
    }
    qInstallMessageHandler(previous);
    QDir(directory).removeRecursively();
}

} // namespace
