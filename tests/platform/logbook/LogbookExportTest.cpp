#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "LogbookRecordFixtures.h"
#include "logbook/LogbookExporter.h"
#include "logbook/LogbookStandIn.h"

using platform::LogbookExporter;
using platform::LogbookStandIn;

namespace {

using ecs_test::kAll;
constexpr uint64_t kExportT0 = 1700000000000;

// What Python's csv and sqlite3 modules read back from an export directory: for every CSV
// file its column names and rows (csv.DictReader), for every SQLite file its tables' row
// counts and the header table.
const char* kReader = R"py(
import csv, json, os, sqlite3, sys
out = {}
d = sys.argv[1]
for name in sorted(os.listdir(d)):
    path = os.path.join(d, name)
    if name.endswith('.csv'):
        with open(path, newline='', encoding='utf-8') as f:
            reader = csv.DictReader(f)
            rows = list(reader)
            out[name] = {'columns': reader.fieldnames, 'rows': rows}
    elif name.endswith('.sqlite'):
        db = sqlite3.connect(path)
        tables = [r[0] for r in db.execute("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name")]
        out[name] = {'tables': {t: db.execute('SELECT COUNT(*) FROM "%s"' % t).fetchone()[0] for t in tables},
                     'header': dict(db.execute('SELECT name, value FROM header').fetchall()) if 'header' in tables else {}}
    else:
        out[name] = {}
print(json.dumps(out))
)py";

QJsonObject readBack(const QString& directory)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kReader), directory});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

QStringList namesStartingWith(const QJsonObject& files, const QString& prefix)
{
    QStringList names;
    for (const QString& name : files.keys()) {
        if (name.startsWith(prefix)) {
            names.append(name);
        }
    }
    return names;
}

ExportHeader shipHeader()
{
    ExportHeader header;
    header.shipName = "Vel\xc3\xb8ra, \"North\"";
    header.imo = 9074729;
    header.mmsi = 273456789;
    header.callSign = "UBCD7";
    header.applicationName = "ecs";
    header.applicationVersion = "1.2.3";
    return header;
}

class LogbookExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logbook = std::make_shared<LogbookStandIn>(dir.filePath("db"));
        for (uint64_t i = 0; i < 5; ++i) {
            LogRecordTrack track;
            track.time = kExportT0 + i * 1000;
            track.lat = 59.5 + 0.001 * static_cast<double>(i);
            track.lon = 24.25;
            track.sog = i == 2 ? std::optional<double>() : std::optional<double>(5.0);
            logbook->seed(track);
        }
        LogRecordTrack outside;
        outside.time = kExportT0 + 100000;
        logbook->seed(outside);
        LogRecordOperationalMark mark;
        mark.time = kExportT0 + 500;
        mark.name = "Pilot";
        mark.description = kAwkward;
        logbook->seed(mark);
        logbook->seed(ecs_test::fullSettingsRecord<LogRecordSettingsActual>(kExportT0 + 10));
    }

    // A mark description a CSV reader gets wrong unless it is quoted right.
    static constexpr const char* kAwkward = "Buoy, \"red\"\nleft \xd0\x9a\xd1\x80\xd0\xb0\xd1\x81\xd0\xbd\xd1\x8b\xd0\xb9";

    std::vector<ExportCriteria> criteria() const
    {
        return {{LogRecordType::Track, kExportT0, kExportT0 + 4000},
                {LogRecordType::OperationalMark, 0, kAll},
                {LogRecordType::SettingsActual, 0, kAll}};
    }

    QTemporaryDir dir;
    std::shared_ptr<LogbookStandIn> logbook;
};

TEST_F(LogbookExportTest, TextAndDatabaseReadBackInPythonWithEveryRecordOfTheSpan)
{
    const QString target = dir.filePath("tarne_export");
    int error = -1;
    ASSERT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Database, ExportFormat::Text},
                                       target.toStdString(), error));
    EXPECT_EQ(error, 0);
    const QJsonObject files = readBack(target);
    ASSERT_EQ(namesStartingWith(files, "track_").size(), 1);
    const QJsonObject track = files.value(namesStartingWith(files, "track_").first()).toObject();
    const QJsonArray columns = track.value("columns").toArray();
    for (const char* column : {"id", "time", "time_zone_offset", "type", "lat", "lon", "sog", "rms"}) {
        EXPECT_TRUE(columns.contains(QString::fromLatin1(column))) << column;
    }
    const QJsonArray rows = track.value("rows").toArray();
    ASSERT_EQ(rows.size(), 5);
    // Oldest first, absent members empty, numbers exact.
    EXPECT_EQ(rows.at(0).toObject().value("time").toString(), QString::number(kExportT0));
    EXPECT_EQ(rows.at(4).toObject().value("time").toString(), QString::number(kExportT0 + 4000));
    EXPECT_EQ(rows.at(1).toObject().value("lat").toString(), "59.501");
    EXPECT_EQ(rows.at(2).toObject().value("sog").toString(), "");
    EXPECT_EQ(rows.at(2).toObject().value("rms").toString(), "");

    const QJsonObject events = files.value(namesStartingWith(files, "events_").value(0)).toObject();
    ASSERT_EQ(events.value("rows").toArray().size(), 1);
    EXPECT_EQ(events.value("rows").toArray().at(0).toObject().value("description").toString(),
              QString::fromUtf8(kAwkward));
    const QJsonObject settings = files.value(namesStartingWith(files, "settings_").value(0)).toObject();
    ASSERT_EQ(settings.value("rows").toArray().size(), 1);
    EXPECT_EQ(settings.value("rows").toArray().at(0).toObject().value("excluded_display_groups").toString(),
              "viewing_group.33010;texts.11");

    QMap<QString, QString> header;
    for (const QJsonValue& row : files.value(namesStartingWith(files, "header_").value(0)).toObject().value("rows").toArray()) {
        header.insert(row.toObject().value("name").toString(), row.toObject().value("value").toString());
    }
    EXPECT_EQ(header.value("ship name"), QString::fromUtf8("Vel\xc3\xb8ra, \"North\""));
    EXPECT_EQ(header.value("IMO"), "9074729");
    EXPECT_EQ(header.value("MMSI"), "273456789");
    EXPECT_EQ(header.value("call sign"), "UBCD7");
    EXPECT_EQ(header.value("application name"), "ecs");
    EXPECT_EQ(header.value("application version"), "1.2.3");

    ASSERT_EQ(namesStartingWith(files, "logbook_").size(), 1);
    const QJsonObject database = files.value(namesStartingWith(files, "logbook_").first()).toObject();
    const QJsonObject tables = database.value("tables").toObject();
    EXPECT_EQ(tables.value("track").toInt(), 5);
    EXPECT_EQ(tables.value("events").toInt(), 1);
    EXPECT_EQ(tables.value("settings").toInt(), 1);
    EXPECT_EQ(tables.value("header").toInt(), 6 + 3);
    EXPECT_EQ(database.value("header").toObject().value("call sign").toString(), "UBCD7");
}

TEST_F(LogbookExportTest, SecondExportOfTheSameSecondGetsNewNamesAndKeepsTheFirst)
{
    const QString target = dir.filePath("tarne_export");
    int error = -1;
    ASSERT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text}, target.toStdString(), error));
    const QStringList first = QDir(target).entryList(QDir::Files);
    QMap<QString, QByteArray> before;
    for (const QString& name : first) {
        QFile file(QDir(target).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        before.insert(name, file.readAll());
    }
    ASSERT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text}, target.toStdString(), error));
    ASSERT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text}, target.toStdString(), error));
    const QStringList all = QDir(target).entryList(QDir::Files);
    EXPECT_EQ(all.size(), 3 * first.size());
    for (const QString& name : first) {
        QFile file(QDir(target).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before.value(name)) << name.toStdString();
    }
}

TEST_F(LogbookExportTest, ErrorCodesComeFromTheRealFailure)
{
    // A file where the medium's root should be, a relative and an empty path.
    QFile blocker(dir.filePath("not-a-medium"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        QString directory;
        int error;
    };
    const std::vector<Case> cases = {
        {QString(), 1},
        {QStringLiteral("relative/tarne_export"), 1},
        {dir.filePath("missing/tarne_export"), 1},
        {dir.filePath("not-a-medium/tarne_export"), 1},
        {dir.filePath("not-a-medium"), 1},
    };
    for (const Case& c : cases) {
        int error = -1;
        EXPECT_FALSE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text}, c.directory.toStdString(),
                                            error))
            << c.directory.toStdString();
        EXPECT_EQ(error, c.error) << c.directory.toStdString();
    }
}

TEST_F(LogbookExportTest, ForcedErrorAndFailNextWriteNothingAndCallsAreRecorded)
{
    const QString target = dir.filePath("tarne_export");
    int error = -1;
    logbook->setForcedExportError(4);
    EXPECT_FALSE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text}, target.toStdString(), error));
    EXPECT_EQ(error, 4);
    logbook->setForcedExportError(std::nullopt);
    logbook->failNext(LogbookStandIn::Operation::ExportRecords);
    EXPECT_FALSE(logbook->exportRecords(shipHeader(), criteria(), {}, target.toStdString(), error));
    EXPECT_EQ(error, 5);
    EXPECT_FALSE(QFileInfo::exists(target));
    // No format: the directory is made and nothing written.
    EXPECT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {}, target.toStdString(), error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());
    const auto calls = logbook->exportCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls.at(2).criteria.size(), 3u);
    EXPECT_EQ(calls.at(2).criteria.at(0).toMs, kExportT0 + 4000);
    EXPECT_EQ(calls.at(0).formats, std::vector<ExportFormat>{ExportFormat::Text});
    EXPECT_EQ(calls.at(2).header.callSign, "UBCD7");
}

TEST(LogbookExporterText, FieldsAreQuotedAsRfc4180Wants)
{
    struct Case {
        const char* text;
        const char* field;
    };
    const Case cases[] = {{"plain", "plain"}, {"a,b", "\"a,b\""},     {"say \"hi\"", "\"say \"\"hi\"\"\""},
                          {"two\nlines", "\"two\nlines\""},          {"cr\r", "\"cr\r\""}, {"", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(LogbookExporter::csvField(QString::fromUtf8(c.text)), QByteArray(c.field)) << c.text;
    }
    EXPECT_EQ(LogbookExporter::valueText(QVariant()), "");
    EXPECT_EQ(LogbookExporter::valueText(0.1), "0.1");
    EXPECT_EQ(LogbookExporter::valueText(QVariant::fromValue<qulonglong>(18446744073709551615ull)),
              "18446744073709551615");
}

// On mounted test media (tests/support/with-test-media.sh).
class LogbookExportMediaTest : public LogbookExportTest {
protected:
    void SetUp() override
    {
        media = qEnvironmentVariable("ECS_TEST_MEDIA");
        if (media.isEmpty()) {
            GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
        }
        LogbookExportTest::SetUp();
    }
    QString media;
};

TEST_F(LogbookExportMediaTest, FullMediumGivesNoSpaceAndLeavesNoFileBehind)
{
    // A day's worth of sentences is far more than 64 KiB.
    logbook->seedInOneTransaction([this] {
        for (uint64_t i = 0; i < 3000; ++i) {
            LogRecordRawSensorData raw;
            raw.time = kExportT0 + i;
            raw.content = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
            logbook->seed(raw);
        }
    });
    const QString target = media + "/tiny/tarne_export";
    int error = -1;
    EXPECT_FALSE(logbook->exportRecords(shipHeader(), {{LogRecordType::RawSensorData, 0, kAll}},
                                        {ExportFormat::Text, ExportFormat::Database}, target.toStdString(), error));
    EXPECT_EQ(error, 3);
    EXPECT_TRUE(QDir(target).entryList(QDir::Files | QDir::Hidden | QDir::System).isEmpty())
        << QDir(target).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

TEST_F(LogbookExportMediaTest, ReadOnlyMediumGivesNoPermission)
{
    int error = -1;
    EXPECT_FALSE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text},
                                        (media + "/readonly/tarne_export").toStdString(), error));
    EXPECT_EQ(error, 2);
}

TEST_F(LogbookExportMediaTest, RoomyMediumTakesTheExport)
{
    const QString target = media + "/stick/tarne_export";
    int error = -1;
    EXPECT_TRUE(logbook->exportRecords(shipHeader(), criteria(), {ExportFormat::Text, ExportFormat::Database},
                                       target.toStdString(), error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 5);
}

} // namespace
