/*
 * Takes user-chart objects through an SQLite exchange file: a store exports them, the sqlite3
 * command-line tool reads the file independently, and other stores import it. The fixture makes
 * one valid export before each test, and the bad files are mostly edited copies of it. A refusal
 * is judged by two things: the importing store's snapshot must stay the same, and the shared call
 * log must hold one matching line. The last test needs no file and checks the encoding of single
 * values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <sys/resource.h>

#include "../../../support/ForkedChild.h"
#include "ManualUpdateObjects.h"
#include "SdkCallLog.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "managers/UserChartFile.h"

namespace {

using platform::ManualUpdateManagerStandIn;

std::shared_ptr<ManualUpdateManagerStandIn> makeFileStore(std::shared_ptr<platform::SdkCallLog> log = nullptr)
{
    // A store that is given no log gets a private one, so its calls don't mix with the lines a
    // test counts in the shared log.
    return std::make_shared<ManualUpdateManagerStandIn>(log ? log : std::make_shared<platform::SdkCallLog>());
}

// A file that can't be opened reads as empty, just as a file of no bytes does, so comparing two
// reads means something only when the file is known to exist.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT macros leave only this helper, so after a failure the calling test goes on, already
// marked as failed.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Asks the command-line tool, so the answer doesn't pass through the code under test. A tool that
// is missing or still busy after 30 seconds gives a text that matches no expected answer. Only
// standard output is returned, so an SQL error shows up as a mismatch.
QString sqlite3Answer(const QString& file, const QString& sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {"-batch", file, sql});
    if (!sqlite.waitForFinished(30000)) {
        return "<sqlite3 did not finish>";
    }
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

// Runs one or more statements separated by semicolons. sqlite3_open creates a missing file, which
// the other-schema case relies on to get a database without writing any bytes first.
void execOn(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// A store holding one user-chart object of each geometry type and one manual update.
class UserChartFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(work.isValid());
        store = makeFileStore(log);
        // A fixed clock keeps the times the store takes from it equal from run to run.
        store->setClock([] { return uint64_t(1767225600000); });
        // The number is passed as both arguments, which lets a later query expect the class name
        // of the object with geometry type 18 to end in 18.
        for (int type : {1, 3, 4, 18, 100}) {
            ASSERT_TRUE(store->createUserChartObject(mu_test::richObject(type, type)));
        }
        MU::MasterObject seeded = mu_test::richObject(1, 50);
        // A manual update of an installed cell stays out of the exchange file.
        store->seedObjects({seeded});
        ASSERT_TRUE(store->getUserChartObjects(exported));
        // Five and not six: the seeded manual update is in the store but isn't counted among the
        // user-chart objects.
        ASSERT_EQ(exported.size(), 5u);
        exportPath = work.path() + "/mariner_objects_190926_101500.db3";
        ASSERT_TRUE(store->exportUserChart(exportPath.toStdWString()));
    }

    // Imports the file into a store that already holds one object, so that a refusal which wiped
    // the old content would show as well as one which added to it.
    void expectRefused(const QString& path)
    {
        auto target = makeFileStore(log);
        ASSERT_TRUE(target->createUserChartObject(mu_test::richObject(1, 9)));
        const QByteArray before = target->snapshot();
        // Cleared just before the import, so the line counted below comes from this import alone.
        // The lines stay in the log afterwards for the caller to read.
        log->clear();
        EXPECT_FALSE(target->importUserChart(path.toStdWString())) << path.toStdString();
        EXPECT_EQ(target->snapshot(), before) << path.toStdString();
        const auto lines = log->entriesStartingWith("ManualUpdateManager::importUserChart: " + path.toStdString() + " refused");
        EXPECT_EQ(lines.size(), 1u) << path.toStdString();
    }

    // Each test has its own fixture and so its own directory, which is removed with its content at
    // the end. Fixed file names therefore can't collide between tests.
    QTemporaryDir work;
    std::shared_ptr<platform::SdkCallLog> log = std::make_shared<platform::SdkCallLog>();
    std::shared_ptr<ManualUpdateManagerStandIn> store;
    std::vector<MU::MasterObject> exported;
    QString exportPath;
};

TEST_F(UserChartFileTest, AnIndependentReaderSeesWhatWasPutIn)
{
    // The fuzzer's seed is this export.
    const QString seedDirectory = qEnvironmentVariable("ECS_USER_CHART_SEED_DIR");
    if (!seedDirectory.isEmpty()) {
        // QFile::copy doesn't overwrite, so a seed left by an earlier run has to go first.
        QFile::remove(seedDirectory + "/one_of_each.db3");
        ASSERT_TRUE(QFile::copy(exportPath, seedDirectory + "/one_of_each.db3"));
    }
    EXPECT_EQ(sqlite3Answer(exportPath, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlite3Answer(exportPath, "PRAGMA user_version"), "1");
    EXPECT_EQ(sqlite3Answer(exportPath, "PRAGMA application_id"),
              QString::number(platform::UserChartFile::kApplicationId));
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT count(*) FROM objects"), "5");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT class_name FROM objects WHERE geometry_type=18"),
              QString::fromUtf8("Буй \xF0\x9F\x9A\xA2 18"));
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT DISTINCT dataset_name FROM objects"), "mariner_objects");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT radius FROM objects WHERE geometry_type=18"), "0.3");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT count(*) FROM points"), "9");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT altitude FROM points JOIN objects ON uid=object_uid WHERE geometry_type=100"),
              "12.5");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT count(*) FROM slaves"), "10");
    // The queries from here on take slave_seq -1 as the object's own attributes and 0 as those of
    // its first slave.
    EXPECT_EQ(sqlite3Answer(exportPath,
                            "SELECT json_extract(value, '$.v') FROM attributes JOIN objects ON uid=object_uid "
                            "WHERE geometry_type=1 AND slave_seq=-1 AND name='Information'"),
              QString::fromUtf8("Затонувшее судно \xF0\x9F\x8C\x8A"));
    // Integers travel as JSON strings with a type tag, each list entry has its own tag, and the
    // order 3, 1, 4 is kept rather than sorted.
    EXPECT_EQ(sqlite3Answer(exportPath,
                            "SELECT value FROM attributes JOIN objects ON uid=object_uid "
                            "WHERE geometry_type=1 AND slave_seq=-1 AND name='Colour'"),
              R"({"t":"list","v":[{"t":"int","v":"3"},{"t":"int","v":"1"},{"t":"int","v":"4"}]})");
    // 1099511627776 is 2 to the power of 40, too large for 32 bits, so the tag has to be int64 and
    // not int.
    EXPECT_EQ(sqlite3Answer(exportPath,
                            "SELECT json_extract(value, '$.t') || '=' || json_extract(value, '$.v') FROM attributes "
                            "JOIN objects ON uid=object_uid WHERE geometry_type=1 AND slave_seq=-1 AND value_kind=5"),
              "int64=1099511627776");
    EXPECT_EQ(sqlite3Answer(exportPath, "SELECT name FROM attributes JOIN objects ON uid=object_uid "
                                        "WHERE geometry_type=1 AND slave_seq=0"),
              "Topmark shape");
}

TEST_F(UserChartFileTest, AnImportIntoAFreshStoreGivesBackEveryField)
{
    auto fresh = makeFileStore();
    ASSERT_TRUE(fresh->importUserChart(exportPath.toStdWString()));
    std::vector<MU::MasterObject> imported;
    ASSERT_TRUE(fresh->getUserChartObjects(imported));
    // Has to stop here on a mismatch, because the loop uses one index for both lists. It also
    // means that the import must keep the order of the export.
    ASSERT_EQ(imported.size(), exported.size());
    for (size_t i = 0; i < imported.size(); ++i) {
        SCOPED_TRACE(i);
        mu_test::expectSameObject(imported[i], exported[i]);
        QString dataset;
        ASSERT_NE(imported[i].cell, nullptr);
        imported[i].cell->getDatasetName(dataset);
        EXPECT_EQ(dataset, "mariner_objects");
    }
    // A second import replaces what the first brought: one copy of each.
    const QByteArray once = fresh->snapshot();
    ASSERT_TRUE(fresh->importUserChart(exportPath.toStdWString()));
    EXPECT_EQ(fresh->snapshot(), once);
    // Into a store that has objects of its own, the file's come beside them with ids of their own.
    ASSERT_TRUE(store->importUserChart(exportPath.toStdWString()));
    std::vector<MU::MasterObject> same;
    ASSERT_TRUE(store->getUserChartObjects(same));
    // Five and not ten: this store wrote the file itself, so the import meets the same objects
    // again instead of doubling them.
    EXPECT_EQ(same.size(), 5u);
}

TEST_F(UserChartFileTest, AnExportNeverReplacesAFileAndAFailedOneLeavesNothing)
{
    const QByteArray earlier = readAll(exportPath);
    EXPECT_FALSE(store->exportUserChart(exportPath.toStdWString()));
    EXPECT_EQ(readAll(exportPath), earlier);
    EXPECT_FALSE(store->exportUserChart((work.path() + "/no/such/dir/x.db3").toStdWString()));

    // A medium that fills up while the file is written.
    QDir full(work.path() + "/full");
    // The export gets a directory of its own, so that whatever is found there afterwards was left
    // by the failed attempt.
    ASSERT_TRUE(full.mkpath("."));
    const QString target = full.filePath("mariner_objects_big.db3");
    std::vector<MU::MasterObject> many;
    // There must be enough objects for the file to outgrow the 64 KiB limit set below. If it
    // fitted, the export would succeed and the child would exit with 1.
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(store->createUserChartObject(mu_test::richObject(3, i)));
    }
    // The limit and the signal setting hold for a whole process, and a lowered hard limit can't
    // normally be raised again, so both are confined to a child. Exit code 0 means that the export
    // reported failure.
    const ecs_test::ChildEnd end = ecs_test::runInChild([&] {
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error that the export has to handle.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64 * 1024, 64 * 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        return store->exportUserChart(target.toStdWString()) ? 1 : 0;
    });
    EXPECT_TRUE(end.exitedWith(0)) << end.describe();
    // Hidden entries count too, so a leftover temporary file with a leading dot would also fail
    // the test.
    EXPECT_TRUE(full.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << full.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(",").toStdString();
}

TEST_F(UserChartFileTest, BadFilesAreRefusedAndChangeNothing)
{
    const QByteArray valid = readAll(exportPath);
    // The name serves as both the file name and the trace label; make has to leave the bad file at
    // the path it is given.
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
    };
    // The first four files are not usable exports at all. The others start from the valid bytes
    // and change one thing, so the refusal can be put down to that change.
    const std::vector<Case> cases = {
        {"empty.db3", [&](const QString& p) { writeAll(p, {}); }},
        {"truncated.db3", [&](const QString& p) { writeAll(p, valid.left(valid.size() / 2)); }},
        {"x.db3", [&](const QString& p) { writeAll(p, "Tarnvik approach notes\nnot a database\n"); }},
        {"other-schema.db3", [&](const QString& p) { execOn(p, "CREATE TABLE routes (name TEXT); INSERT INTO routes VALUES ('a')"); }},
        {"trigger.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // The rows stay as exported; the extra schema entry alone has to be enough for a
             // refusal.
             execOn(p, "CREATE TRIGGER t AFTER INSERT ON objects BEGIN DELETE FROM points; END");
         }},
        {"view.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             execOn(p, "CREATE VIEW v AS SELECT * FROM objects");
         }},
        {"oversized-text.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // In SQLite's printf a precision on %c repeats the character, so this makes a name of
             // 70000 letters.
             execOn(p, "UPDATE objects SET class_name = printf('%.70000c', 'x') WHERE geometry_type = 1");
         }},
        {"future-version.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             execOn(p, "PRAGMA user_version = 2");
         }},
        {"foreign-id.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             execOn(p, "PRAGMA application_id = 7");
         }},
        {"wrong-type.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // SQLite keeps text that doesn't look like a number as text even in a numeric column,
             // so the update succeeds and the wrong type is only met on reading.
             execOn(p, "UPDATE objects SET feature_id = 'seven' WHERE geometry_type = 1");
         }},
        {"bad-value.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // Still well-formed JSON with a known tag; only the content fails to be an integer.
             execOn(p, "UPDATE attributes SET value = '{\"t\":\"int\",\"v\":\"x\"}' WHERE seq = 0");
         }},
        {"orphan-point.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // SQLite doesn't enforce foreign keys on a connection by default, so a point without
             // an object can be inserted and the importer has to notice it.
             execOn(p, "INSERT INTO points VALUES ('nobody', 0, 1.0, 2.0, NULL)");
         }},
        {"gap-in-points.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             // An object with points 0, 1 and 2, for example, is left with 0 and 2.
             execOn(p, "DELETE FROM points WHERE seq = 1");
         }},
        {"off-the-globe.db3",
         [&](const QString& p) {
             writeAll(p, valid);
             execOn(p, "UPDATE points SET latitude = 123.0 WHERE seq = 0");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = work.path() + "/" + c.name;
        c.make(path);
        expectRefused(path);
    }
    expectRefused(work.path() + "/missing.db3");
}

TEST_F(UserChartFileTest, AFileOverTheBoundIsRefusedBeforeItIsOpened)
{
    const QString path = work.path() + "/huge.db3";
    {
        // The inner scope closes the file, so that all bytes are written before the import looks
        // at it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(readAll(exportPath));
        // The front of the file is still a valid export and the size is one byte over the bound,
        // so size is the only ground for refusal.
        ASSERT_TRUE(file.resize(platform::UserChartFile::kMaxFileBytes + 1)); // sparse
    }
    expectRefused(path);
    const auto lines = log->entriesStartingWith("ManualUpdateManager::importUserChart: " + path.toStdString());
    ASSERT_EQ(lines.size(), 1u);
    // The reason in the log line shows that the size check refused the file, not a later failure
    // to read it as a database.
    EXPECT_NE(lines[0].find("larger than"), std::string::npos) << lines[0];
}

TEST_F(UserChartFileTest, SeededCorruptionsNeverCrashNorHalfImport)
{
    const QByteArray valid = readAll(exportPath);
    const QString path = work.path() + "/corrupt.db3";
    // A fixed seed repeats the same corruptions in each run, so the round number in a failure
    // message is enough to reproduce it.
    QRandomGenerator random(20260228);
    auto target = makeFileStore();
    ASSERT_TRUE(target->createUserChartObject(mu_test::richObject(1, 9)));
    int imported = 0;
    // Thousands of refusals, each with its warning line.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes = valid;
        // bounded(8) gives 0 to 7, hence 1 to 8 changed bytes. A new byte may equal the old one,
        // so a round can leave the file as it was.
        const int changes = 1 + random.bounded(8);
        for (int i = 0; i < changes; ++i) {
            bytes[random.bounded(bytes.size())] = char(random.bounded(256));
        }
        if (round % 10 == 0) {
            // The new length runs from 0 to one less than the full size, so an empty file is
            // possible too.
            bytes.truncate(random.bounded(bytes.size()));
        }
        writeAll(path, bytes);
        const QByteArray before = target->snapshot();
        if (!target->importUserChart(path.toStdWString())) {
            ASSERT_EQ(target->snapshot(), before) << "round " << round;
            continue;
        }
        // Taken: every object of the file is in the store, and nothing else changed.
        ++imported;
        std::vector<platform::StoredManualUpdate> file;
        std::string error;
        // Reads the accepted file once more, directly, to learn which uids the store should now
        // hold.
        ASSERT_TRUE(platform::UserChartFile::importFile(path, file, error)) << error;
        const QByteArray after = target->snapshot();
        for (const platform::StoredManualUpdate& stored : file) {
            ASSERT_TRUE(after.contains(stored.uid.toUtf8())) << "round " << round;
        }
        // Starts over with a new store, so that objects from an accepted file don't carry over
        // into later rounds.
        target = makeFileStore();
        ASSERT_TRUE(target->createUserChartObject(mu_test::richObject(1, 9)));
    }
    // The handler is process-wide; without this, later tests would lose their Qt messages.
    qInstallMessageHandler(previous);
    // Most corruptions hit pages the integrity check reads.
    EXPECT_LT(imported, 3000);
}

TEST(UserChartValues, EveryKindOfValueComesBackWithItsType)
{
    // The numbers sit where a narrower type would fail: 4000000000 is above the signed 32-bit
    // range, 1 shifted by 63 is above the signed 64-bit range, and 0.1 needs its full precision.
    const std::vector<QVariant> values = {
        QVariant(), true, 7, 4000000000u, -(qlonglong(1) << 50), qulonglong(1) << 63, 0.1, 1e300,
        QString(), QString::fromUtf8("Øy \xF0\x9F\x90\x9F"), QVariantList{}, QVariantList{1, QString("a"), QVariantList{2.5}},
    };
    for (const QVariant& value : values) {
        QVariant back;
        const QByteArray json = platform::UserChartFile::encodeValue(value);
        ASSERT_TRUE(platform::UserChartFile::decodeValue(json, back)) << json.constData();
        // Types are compared separately because QVariant equality converts between number types:
        // an int 7 that came back as a 64-bit 7 would still compare equal.
        EXPECT_EQ(back.userType(), value.userType()) << json.constData();
        EXPECT_EQ(back, value) << json.constData();
    }
    // Among these are a missing value, a bare number where a string is due, an integer beyond 32
    // bits, an unknown tag and a list entry without a tag.
    const char* const refused[] = {"", "[]", "{\"t\":\"int\"}", "{\"t\":\"int\",\"v\":5}", "{\"t\":\"int\",\"v\":\"99999999999\"}",
                                   "{\"t\":\"blob\",\"v\":\"\"}", "{\"t\":\"list\",\"v\":[1]}",
                                   "{\"t\":\"null\",\"v\":1}", "{\"t\":\"bool\",\"v\":\"yes\"}"};
    for (const char* json : refused) {
        QVariant back;
        EXPECT_FALSE(platform::UserChartFile::decodeValue(json, back)) << json;
    }
}

} // namespace
