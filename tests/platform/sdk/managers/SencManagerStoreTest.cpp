/*
 * Drives a chart store engine from outside through generated exchange sets, permits, archives and
 * certificates, then checks the reported results and what a second engine finds in the same store
 * directory. A test builds its input with the Python fixture script, hands the path to the engine,
 * and reads cells back through dataset and cell lookups. The fixture gives the test its own
 * temporary directory for media, unpacking and store, so the store must be set before the first
 * installation. Persistence is shown by pointing a new engine at that store directory while the
 * first one still exists.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <memory>

#include "SdkWrapperStandIn.h"
#include "TestUtils.h"
#include "chart/Iso8211Reader.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"

namespace {

// Runs a program to its end and returns true for a normal exit with code 0. A failure is recorded
// with ADD_FAILURE, so a caller that ignores the result still ends in a failed test.
bool run(const QString& program, const QStringList& arguments, QString* output = nullptr,
         const QString& workDir = QString())
{
    QProcess process;
    if (!workDir.isEmpty()) {
        process.setWorkingDirectory(workDir);
    }
    process.start(program, arguments);
    // The order matters: waiting for the end makes sense after a successful start, and the exit
    // code means something after a normal exit. The limits are 30 seconds to start and 60 seconds
    // to finish.
    const bool ok = process.waitForStarted(30000) && process.waitForFinished(60000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Standard output is handed over even when the program failed. Standard error is a separate
    // channel and goes into the failure message below.
    if (output != nullptr) {
        *output = QString::fromUtf8(process.readAllStandardOutput());
    }
    if (!ok) {
        ADD_FAILURE() << program.toStdString() << " " << arguments.join(' ').toStdString() << ": "
                      << process.readAllStandardError().toStdString();
    }
    return ok;
}

// Replaces the whole content of a file and creates its parent directories first. ASSERT_TRUE needs
// a void function and leaves only this helper, so the calling test runs on after a failed open.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A file that cannot be opened gives the same empty array as an empty file. Comparing an index
// before and after a call therefore also works when there is no index on either side.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString messages(const ChartInstallationResults& r)
{
    QStringList lines;
    for (const auto& line : r.messages) {
        lines << QString::fromStdString(line);
    }
    return lines.join('\n');
}

class SencManagerStoreTest : public ::testing::Test {
protected:
    // The members exist before this body runs, so work was created while TMPDIR still had its
    // outer value and does not lie inside the directory named here. The variable applies to the
    // whole process, hence the removal in the destructor.
    SencManagerStoreTest()
    {
        // Everything the stand-in unpacks goes below a directory of this test only.
        qputenv("TMPDIR", (work.path() + "/tmp").toUtf8());
        QDir().mkpath(work.path() + "/tmp");
        // The store lies in a directory made for this one test, so nothing installed by another
        // test can be found in it.
        engine().setStoreDirectory(work.path() + "/store");
    }
    // The destructor body runs before the members go, so the variable is gone before the directory
    // it names is deleted with work.
    ~SencManagerStoreTest() override { qunsetenv("TMPDIR"); }

    // The reference points into the engine held by sdk and is good for as long as the fixture
    // object lives.
    platform::SencManagerStandIn& engine() { return *sdk->sdkManager()->sencManager(); }

    // An exchange set made by the fixture script from a JSON spec.
    QString makeSet(const QString& name, const QByteArray& spec)
    {
        // The spec lies beside the media directory and not in it, so the engine does not meet it
        // when it reads the set.
        const QString specFile = work.path() + "/" + name + ".json";
        writeFile(specFile, spec);
        // The root depends on the name alone. A test that calls this twice with one name, as the
        // loops over CLIMB and OFF_EARTH do, writes into the same directory again.
        const QString root = work.path() + "/media/" + name + "/ENC_ROOT";
        // The result is not passed on: if the script fails, run has already failed the test and
        // the caller still gets the path.
        run("python3", {ECS_FIXTURE_SCRIPT, "set", root, specFile});
        return root;
    }
    QString makePermits(const QString& name, const QByteArray& spec)
    {
        const QString specFile = work.path() + "/" + name + ".json";
        writeFile(specFile, spec);
        const QString path = work.path() + "/media/" + name + "/PERMIT.TXT";
        // writeFile made the parent of the spec, which is another directory, so the one for the
        // permit file is created here.
        QDir().mkpath(QFileInfo(path).path());
        run("python3", {ECS_FIXTURE_SCRIPT, "permits", path, specFile});
        return path;
    }

    // Asks the engine for its current list at each call and returns the first dataset with that
    // name. Null means there is none, which the tests use as proof that a refused installation
    // left no dataset behind.
    std::shared_ptr<IChartDataSet> dataset(const QString& name)
    {
        std::vector<std::shared_ptr<IChartDataSet>> all;
        engine().getDatasets(all);
        for (const auto& d : all) {
            QString n;
            if (d->getName(n) && n == name) {
                return d;
            }
        }
        return nullptr;
    }
    // Null covers three cases: no such dataset, a failed cell listing, or no cell of that name.
    // The tests use it both to fetch a cell and to check that one is gone.
    std::shared_ptr<IChartCell> cell(const QString& datasetName, const QString& cellName)
    {
        const auto d = dataset(datasetName);
        std::vector<std::shared_ptr<IChartCell>> cells;
        if (!d || !d->getCells({}, cells)) {
            return nullptr;
        }
        for (const auto& c : cells) {
            QString n;
            if (c->getName(n) && n == cellName) {
                return c;
            }
        }
        return nullptr;
    }
    // Keeps the engine's order, so comparing two of these lists also notices a changed order and
    // not just a changed set of names.
    QStringList datasetNames()
    {
        std::vector<std::shared_ptr<IChartDataSet>> all;
        engine().getDatasets(all);
        QStringList names;
        for (const auto& d : all) {
            QString n;
            d->getName(n);
            names << n;
        }
        return names;
    }

    bool install(const QString& path, const QString& name, ChartInstallationResults& r)
    {
        return engine().installCharts(path.toStdWString(), name.toStdWString(), r);
    }

    // The order of these members counts. They are destroyed from the bottom up, so the engine goes
    // first and its directory last; and sdk is built with dispatcher, which must exist by then.
    // Holding the dispatcher here lets a test look at the events that were sent.
    QTemporaryDir work;
    std::shared_ptr<platform::DispatcherStandIn> dispatcher = std::make_shared<platform::DispatcherStandIn>();
    std::shared_ptr<platform::SdkWrapperStandIn> sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
};

// Two base cells, the second with one update, make three files and so three results per
// installation. A box is given as lowest latitude, lowest longitude, highest latitude, highest
// longitude.
const QByteArray kTwoCells = R"({"cells": [
  {"name": "VL600001", "edition": 3, "update": 0, "issued": "20240301", "applied": "20240305", "scale": 45000,
   "bbox": [59.80, 10.50, 59.95, 10.90]},
  {"name": "VL600002", "edition": 1, "update": 0, "issued": "20231120", "applied": "20231121", "scale": 12000,
   "bbox": [59.88, 10.70, 59.92, 10.80], "updates": [{"number": 1, "issued": "20240110", "applied": "20240111"}]}
]})";

// Installs a set, compares the stored description with what another reader finds in the same
// files, then installs it again and reopens the store.
TEST_F(SencManagerStoreTest, FixtureSetsInstallWithTheCellsOwnDescription)
{
    const QString root = makeSet("SET", kTwoCells);
    ChartInstallationResults r;
    ASSERT_TRUE(install(root, "Harbour_2", r)) << messages(r).toStdString();
    EXPECT_EQ(r.result, 27);
    // VL600001 and VL600002 give one result each for the base file, and update 1 of VL600002 gives
    // the third.
    ASSERT_EQ(r.cells.size(), 3u);
    for (const auto& c : r.cells) {
        EXPECT_EQ(c.result, 27);
        EXPECT_TRUE(c.installed);
    }
    // The event may arrive after the install call has returned, so the test waits up to five
    // seconds for it instead of looking once.
    EXPECT_TRUE(dispatcher->waitForSent(42, 5000));

    // ogrinfo applies the updates lying beside a base cell, as the engine does.
    for (const QString& name : {QString("VL600001"), QString("VL600002")}) {
        const auto installed = cell("Harbour_2", name);
        ASSERT_TRUE(installed) << name.toStdString();
        QString base;
        // The expected values come from GDAL's own reader and not from the engine's code, so an
        // error in the engine's parsing cannot hide in both sides. The tool has to be on the path.
        ASSERT_TRUE(run("ogrinfo", {"-ro", root + "/" + name + "/" + name + ".000", "DSID"}, &base));
        // Picks one value from the text output: in a line such as "  DSID_EDTN (Integer) = 3" the
        // key leads to "3". Without a match the result is empty and the comparison fails, as a
        // printed number has at least one digit.
        auto ogr = [](const QString& info, const QString& key) {
            const QRegularExpression re("  " + key + " \\(\\w+\\) = (\\S+)");
            return re.match(info).captured(1);
        };
        // Converts in local time. A date stored as local midnight of 1 March 2024 gives 20240301,
        // whereas a conversion in UTC could land on the day before.
        auto day = [](const QVariant& ms) { return QDateTime::fromMSecsSinceEpoch(ms.toLongLong()).toString("yyyyMMdd"); };
        QVariant value;
        ASSERT_TRUE(installed->getAttribute(6, value));
        EXPECT_EQ(QString::number(value.toUInt()), ogr(base, "DSID_EDTN")) << name.toStdString();
        ASSERT_TRUE(installed->getAttribute(7, value));
        EXPECT_EQ(QString::number(value.toUInt()), ogr(base, "DSID_UPDN")) << name.toStdString();
        // The numbers do not follow the order of the dates: attribute 9 is compared with the issue
        // date and attribute 8 with the update application date.
        ASSERT_TRUE(installed->getAttribute(9, value));
        EXPECT_EQ(day(value), ogr(base, "DSID_ISDT")) << name.toStdString();
        ASSERT_TRUE(installed->getAttribute(8, value));
        EXPECT_EQ(day(value), ogr(base, "DSID_UADT")) << name.toStdString();
    }
    // The bounding box comes from the catalogue.
    const auto approach = cell("Harbour_2", "VL600001");
    QVariant v;
    // Attribute 41 has to match the first number of the box and attribute 44 the last, so swapped
    // corners or swapped axes would show up here.
    ASSERT_TRUE(approach->getAttribute(41, v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 59.80);
    ASSERT_TRUE(approach->getAttribute(44, v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 10.90);
    ASSERT_TRUE(approach->getAttribute(33, v));
    EXPECT_DOUBLE_EQ(v.toDouble(), 45000.0);

    // The same set again: already installed, nothing changes.
    ChartInstallationResults again;
    // Installing what is already there counts as success: the call returns true, and 33 in place
    // of 27 tells the two outcomes apart.
    EXPECT_TRUE(install(root, "Harbour_2", again));
    EXPECT_EQ(again.result, 33);
    for (const auto& c : again.cells) {
        EXPECT_EQ(c.result, 33);
        EXPECT_FALSE(c.installed);
    }

    // The store is kept: a new engine over the same directory lists the dataset.
    auto other = std::make_shared<platform::SdkWrapperStandIn>();
    // This engine has seen no installation. What it lists beyond its own datasets must come from
    // the directory it is given here.
    ASSERT_TRUE(other->sdkManager()->sencManager()->setStoreDirectory(work.path() + "/store"));
    std::vector<std::shared_ptr<IChartDataSet>> all;
    other->sdkManager()->sencManager()->getDatasets(all);
    EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& d) {
        QString n;
        return d->getName(n) && n == "Harbour_2";
    }));
}

// The store holds edition 3 and the medium brings an update for edition 4. The refusal has to name
// the edition of the update, and the installed cell has to stay as it is.
TEST_F(SencManagerStoreTest, AnUpdateOfAnotherEditionIsRefusedWithThatEdition)
{
    ChartInstallationResults r;
    ASSERT_TRUE(install(makeSet("BASE", kTwoCells), "Harbour_2", r));
    // The base in this set is edition 3 as well, while updateEdition puts 4 into the update file.
    const QString update = makeSet("UPDATE", R"({"cells": [
      {"name": "VL600001", "edition": 3, "updateEdition": 4, "bbox": [59.80, 10.50, 59.95, 10.90],
       "updates": [{"number": 1}]}]})");
    // Only the update goes onto the medium.
    QFile::remove(update + "/VL600001/VL600001.000");
    QFile catalogue(update + "/CATALOG.031");
    // The generated catalogue still lists the base file just removed, which would spoil the set
    // for another reason. It is rewritten to hold the update alone, with the CRC of the real file.
    // The four backslashes become two in the Python source and one in the file entry.
    ASSERT_TRUE(run("python3", {"-c",
                                "import sys,json\n"
                                "sys.path.insert(0, sys.argv[1])\n"
                                "import make_exchange_set as m\n"
                                "open(sys.argv[2],'wb').write(m.catalogue([{'file':'VL600001\\\\VL600001.001',"
                                "'bbox':[59.8,10.5,59.95,10.9],'crc':m.crc_of(sys.argv[3])}]))\n",
                                QFileInfo(ECS_FIXTURE_SCRIPT).path(), update + "/CATALOG.031",
                                update + "/VL600001/VL600001.001"}));
    ChartInstallationResults u;
    EXPECT_FALSE(install(update, "Harbour_2", u));
    ASSERT_EQ(u.cells.size(), 1u);
    EXPECT_EQ(u.cells[0].result, 31);
    // The result carries edition 4, taken from the refused update, while the installed cell below
    // still reports 3.
    EXPECT_EQ(u.cells[0].edition, 4u);
    QVariant edition;
    ASSERT_TRUE(cell("Harbour_2", "VL600001")->getAttribute(6, edition));
    EXPECT_EQ(edition.toUInt(), 3u);
}

// Malformed input: one clear line, the store as it was.
TEST_F(SencManagerStoreTest, BadSetsLeaveTheStoreAsItWas)
{
    // One way to damage a set: spoil changes a complete set on disk, and line is a piece of text
    // that must occur in the messages. Each case so has to fail for its own reason and not just
    // somehow.
    struct Case {
        const char* name;
        std::function<void(const QString& root)> spoil;
        const char* line;
    };
    // A case leaves the rest of the set intact, so that the check under test is the one that stops
    // the installation. In the last case the false cell is written before the catalogue, because
    // the catalogue records the CRC of the finished file.
    const std::vector<Case> cases{
        {"not ISO 8211", [](const QString& root) { writeFile(root + "/CATALOG.031", "plain text, no leader at all"); },
         "CATALOG.031: data descriptive record"},
        {"missing file", [](const QString& root) { QFile::remove(root + "/VL600002/VL600002.000"); },
         "VL600002\\VL600002.000 is missing"},
        {"CRC mismatch",
         [](const QString& root) {
             QByteArray cell = readFile(root + "/VL600001/VL600001.000");
             // XOR with a value other than zero changes the byte whatever it was, so the content
             // surely differs. The length stays the same.
             cell[cell.size() - 3] = cell[cell.size() - 3] ^ 0x55;
             writeFile(root + "/VL600001/VL600001.000", cell);
         },
         "VL600001.000: CRC "},
        {"without DSID",
         [](const QString& root) {
             // A catalogue is ISO 8211 but has no DSID; the CRC is made to agree.
             run("python3", {"-c",
                             "import sys\nsys.path.insert(0, sys.argv[1])\nimport make_exchange_set as m\n"
                             "open(sys.argv[3],'wb').write(m.catalogue([]))\n"
                             "open(sys.argv[2],'wb').write(m.catalogue([{'file':'VL600001\\\\VL600001.000',"
                             "'bbox':[59.8,10.5,59.95,10.9],'crc':m.crc_of(sys.argv[3])}]))\n",
                             QFileInfo(ECS_FIXTURE_SCRIPT).path(), root + "/CATALOG.031",
                             root + "/VL600001/VL600001.000"});
         },
         "VL600001.000: DSID field missing"},
    };
    for (const Case& c : cases) {
        // The distance from the first element is the index of the case, giving BAD_0 to BAD_3.
        // This works because c is a reference into the vector and not a copy.
        const QString root = makeSet(QString("BAD_%1").arg(&c - &cases[0]), kTwoCells);
        c.spoil(root);
        // The state is taken after the set was spoiled and right before the installation, so a
        // difference found later comes from the install call.
        const QByteArray indexBefore = readFile(work.path() + "/store/index.json");
        const QStringList before = datasetNames();
        ChartInstallationResults r;
        EXPECT_FALSE(install(root, "Harbour_2", r)) << c.name;
        EXPECT_EQ(r.result, 28) << c.name;
        EXPECT_TRUE(messages(r).contains(c.line)) << c.name << ": " << messages(r).toStdString();
        EXPECT_EQ(datasetNames(), before) << c.name;
        // Compares the index byte for byte, which also covers entries that the list of dataset
        // names would not reveal.
        EXPECT_EQ(readFile(work.path() + "/store/index.json"), indexBefore) << c.name;
    }
}

// Tries paths that climb upwards, start at the root or name a drive. Two different refusals are
// expected, depending on whether the entry looks like a cell file.
TEST_F(SencManagerStoreTest, CatalogueEntriesThatLeaveTheSetAreRefused)
{
    for (const QString& entry : {QString("..\\..\\x"), QString("/etc/passwd"), QString("C:\\x.000")}) {
        // The entry goes into JSON text, where a backslash must be doubled: ..\..\x is written as
        // ..\\..\\x and read back in its first form.
        const QString root = makeSet("CLIMB", QString(R"({"entries": [{"file": "%1", "bbox": [1,1,2,2]}]})")
                                                  .arg(QString(entry).replace("\\", "\\\\"))
                                                  .toUtf8());
        ChartInstallationResults r;
        EXPECT_FALSE(install(root, "Climb", r)) << entry.toStdString();
        EXPECT_EQ(r.result, 28);
        // The first two entries do not end in .000, so the set is refused as having no cell files.
        // C:\x.000 counts as a cell file and gets as far as the check of its path.
        if (!entry.endsWith(".000")) {
            EXPECT_TRUE(messages(r).contains("lists no cell files")) << messages(r).toStdString();
        } else {
            EXPECT_TRUE(messages(r).contains("leaves the exchange set")) << messages(r).toStdString();
        }
    }
    // The climbing path once more, now with a cell's ending, so that it reaches the path check
    // that ..\..\x did not. The backslashes are already doubled for JSON.
    const QString root = makeSet("CLIMB2", R"({"entries": [{"file": "..\\..\\x.000", "bbox": [1,1,2,2]}]})");
    ChartInstallationResults r;
    EXPECT_FALSE(install(root, "Climb", r));
    EXPECT_TRUE(messages(r).contains("file entry ..\\..\\x.000 leaves the exchange set")) << messages(r).toStdString();
}

// Numbers that read as numbers but lie off the earth ("nan", "inf", a longitude of 1704) give
// no bounding box: a chart placed there would be drawn nowhere and found by no position.
TEST_F(SencManagerStoreTest, ACatalogueBoundingBoxOffTheEarthIsRefused)
{
    // Each box has one bad number, at varying places: a longitude of 1704 or minus infinity, a
    // latitude of -95, infinity or not a number. The last kind compares false with everything, so
    // a check for values outside a range would let it through. The words are quoted because they
    // go into Python source, where they are no literals.
    for (const char* box : {"[59.8, 10.5, 59.95, 1704]", "['nan', 10.5, 59.95, 10.9]", "[59.8, '-inf', 59.95, 10.9]",
                            "[-95, 10.5, 59.95, 10.9]", "[59.8, 10.5, 'inf', 10.9]"}) {
        const QString root = makeSet("OFF_EARTH", kTwoCells);
        // The new catalogue lists one existing cell with its correct CRC, which leaves the box as
        // the one thing wrong with it.
        ASSERT_TRUE(run("python3", {"-c",
                                    "import sys\nsys.path.insert(0, sys.argv[1])\nimport make_exchange_set as m\n"
                                    "open(sys.argv[2],'wb').write(m.catalogue([{'file':'VL600001\\\\VL600001.000',"
                                    "'bbox':" + QString::fromLatin1(box) + ",'crc':m.crc_of(sys.argv[3])}]))\n",
                                    QFileInfo(ECS_FIXTURE_SCRIPT).path(), root + "/CATALOG.031",
                                    root + "/VL600001/VL600001.000"}))
            << box;
        ChartInstallationResults r;
        EXPECT_FALSE(install(root, "Off_earth", r)) << box;
        EXPECT_EQ(r.result, 28) << box;
        EXPECT_TRUE(messages(r).contains("VL600001\\VL600001.000 has no bounding box")) << box << ": "
                                                                                          << messages(r).toStdString();
        EXPECT_EQ(dataset("Off_earth"), nullptr) << box;
    }
}

// Cuts the catalogue at every length for the reader alone, then at three lengths for a whole
// installation.
TEST_F(SencManagerStoreTest, ATruncatedCatalogueNeverCrashesTheReader)
{
    const QString root = makeSet("TRUNC", kTwoCells);
    const QByteArray whole = readFile(root + "/CATALOG.031");
    // More than 100 bytes keeps the three later cuts apart and inside the file: 10, 60 and a
    // length of at least 96.
    ASSERT_GT(whole.size(), 100);
    for (int cut = 0; cut < whole.size(); ++cut) {
        std::vector<platform::Iso8211Reader::Record> records;
        std::string error;
        // A shortened file may still be read successfully, and the test accepts that. What it
        // demands is an error text whenever the reader refuses.
        if (!platform::Iso8211Reader::read(whole.left(cut), records, error)) {
            EXPECT_FALSE(error.empty()) << cut;
        }
    }
    // A few cuts through the whole installation: refused or complete, never half-written.
    for (int cut : {10, 60, static_cast<int>(whole.size()) - 5}) {
        // Each round cuts the copy in memory and not the file on disk, so the third cut can be
        // longer than the one before.
        writeFile(root + "/CATALOG.031", whole.left(cut));
        ChartInstallationResults r;
        EXPECT_FALSE(install(root, "Cut", r)) << cut;
        EXPECT_FALSE(dataset("Cut")) << cut;
    }
}

// A proper archive has to install like a directory. Four hostile ones have to be refused without
// leaving anything outside or inside the temporary directory.
TEST_F(SencManagerStoreTest, ArchivesAreUnpackedPrivatelyAndRefusedWhenTheyReachOut)
{
    const QString root = makeSet("ARCH", kTwoCells);
    // tar runs in the parent directory, so the entries in the archive start with ENC_ROOT and
    // carry no absolute path.
    ASSERT_TRUE(run("tar", {"-czf", work.path() + "/media/charts.tar.gz", "ENC_ROOT"}, nullptr, QFileInfo(root).path()));
    ChartInstallationResults good;
    ASSERT_TRUE(install(work.path() + "/media/charts.tar.gz", "Packed", good)) << messages(good).toStdString();
    EXPECT_TRUE(cell("Packed", "VL600002"));

    const QString outside = work.path() + "/outside";
    QDir().mkpath(outside);
    // Set after the good archive went in, which was therefore unpacked under the engine's own
    // limits. The entry of the large case has 5000 bytes: more than the 1000 given first, less
    // than the 1048576 given second.
    engine().setArchiveLimits(1000, 1 << 20);
    // Builds one archive per case. The link case stores a symbolic link to the outside directory
    // and then a file below that link, which would be written outside if the link were followed.
    // Both places marked %1 receive the outside path.
    const QString script = QString(
        "import tarfile, io, sys\n"
        "def add(t, name, data=b'x', kind=tarfile.REGTYPE, link=''):\n"
        "    i = tarfile.TarInfo(name); i.type = kind; i.linkname = link; i.size = len(data) if kind == tarfile.REGTYPE else 0\n"
        "    t.addfile(i, io.BytesIO(data) if kind == tarfile.REGTYPE else None)\n"
        "case = sys.argv[2]\n"
        "with tarfile.open(sys.argv[1], 'w') as t:\n"
        "    if case == 'dotdot': add(t, '../x')\n"
        "    if case == 'absolute': add(t, '%1/abs')\n"
        "    if case == 'link': add(t, 'l', kind=tarfile.SYMTYPE, link='%1'); add(t, 'l/through')\n"
        "    if case == 'large': add(t, 'big', b'y' * 5000)\n").arg(outside);
    for (const QString& kind : {"dotdot", "absolute", "link", "large"}) {
        const QString archive = work.path() + "/media/" + kind + ".tar";
        ASSERT_TRUE(run("python3", {"-c", script, archive, kind}));
        // Taken before the call, so that leftovers of the unpacking can be told from what was
        // there already.
        const QStringList tmpBefore = QDir(work.path() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        ChartInstallationResults r;
        EXPECT_FALSE(install(archive, "Evil", r)) << kind.toStdString();
        EXPECT_EQ(r.result, 28);
        EXPECT_TRUE(messages(r).contains(kind + ".tar: ")) << messages(r).toStdString();
        // Would show a file written by the absolute or the link case. The two checks below look
        // where ../x would land, one and two levels above an unpacking directory in tmp.
        EXPECT_TRUE(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << kind.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.path() + "/x")) << kind.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.path() + "/tmp/x")) << kind.toStdString();
        // The private directory went with the installation.
        EXPECT_EQ(QDir(work.path() + "/tmp").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tmpBefore);
        EXPECT_FALSE(dataset("Evil"));
    }
}

// The same set is tried without permits, then with one valid and one expired permit.
TEST_F(SencManagerStoreTest, EncryptedSetsNeedTheirPermits)
{
    const QString root = makeSet("S63", kTwoCells);
    // This file makes the set count as encrypted. The cell files themselves are the ordinary ones
    // from the fixture script.
    writeFile(root + "/SERIAL.ENC", "VL     20240301\n");
    std::shared_ptr<IMediaInfo> info;
    ASSERT_TRUE(engine().getMediaInfo(root.toStdWString(), info));
    EXPECT_EQ(info->getEncryption(), 2);
    ChartInstallationResults r;
    EXPECT_FALSE(install(root, "Protected", r));
    ASSERT_FALSE(r.cells.empty());
    EXPECT_EQ(r.cells[0].result, 10);
    EXPECT_FALSE(dataset("Protected"));

    // A fixed clock makes the outcome independent of the day the test runs. 1 June 2025 lies after
    // the expiry of 20250101 and before that of 20271231.
    engine().setClock([] { return QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch(); });
    PermitInstallationResults p;
    ASSERT_TRUE(engine().installPermits(
        makePermits("P", R"({"permits": [{"cell": "VL600001", "expiry": "20271231", "edition": 3},
                                       {"cell": "VL600002", "expiry": "20250101", "edition": 1}]})")
            .toStdWString(),
        p));
    ChartInstallationResults withPermits;
    // The return value is left unchecked because the outcome is mixed: one cell goes in and
    // another is refused. The single results below carry the expectation.
    install(root, "Protected", withPermits);
    ASSERT_EQ(withPermits.cells.size(), 3u);
    EXPECT_EQ(withPermits.cells[0].result, 27);
    EXPECT_EQ(withPermits.cells[0].edition, 3u);
    // The second cell's permit ended before the clock's day.
    EXPECT_EQ(withPermits.cells[1].result, 24);
    const auto protectedCell = cell("Protected", "VL600001");
    ASSERT_TRUE(protectedCell);
    QVariant value;
    ASSERT_TRUE(protectedCell->getAttribute(60, value));
    // The expiry is read in UTC, unlike the issue dates in the first test, which are read in local
    // time.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC).date(), QDate(2027, 12, 31));
    // Stored as it came: no dates from an encrypted cell.
    EXPECT_FALSE(protectedCell->getAttribute(8, value));
}

// Covers the deletion of one cell, of a whole dataset and of a dataset that may not be changed,
// and then whether a deletion survives a restart.
TEST_F(SencManagerStoreTest, DeletionsAreKeptAndPreinstalledDatasetsRefused)
{
    ChartInstallationResults r;
    ASSERT_TRUE(install(makeSet("DEL", kTwoCells), "Harbour_2", r));
    ChartInstallationResults refused;
    // The set has the same content as the one just installed, so the refusal is due to the name of
    // the dataset.
    EXPECT_FALSE(install(makeSet("DEL2", kTwoCells), "OVERVIEW", refused));
    EXPECT_TRUE(messages(refused).contains("pre-installed")) << messages(refused).toStdString();
    // A null cell asks for the whole dataset. The check that follows makes sure that the refusal
    // also left it in place.
    EXPECT_FALSE(engine().deleteCharts(dataset("OVERVIEW"), nullptr, refused));
    EXPECT_TRUE(dataset("OVERVIEW"));

    ChartInstallationResults one;
    ASSERT_TRUE(engine().deleteCharts(dataset("Harbour_2"), cell("Harbour_2", "VL600002"), one));
    EXPECT_EQ(one.result, 29);
    ASSERT_EQ(one.cells.size(), 1u);
    EXPECT_EQ(QString::fromStdWString(one.cells[0].cell), "VL600002");
    EXPECT_FALSE(cell("Harbour_2", "VL600002"));
    EXPECT_TRUE(cell("Harbour_2", "VL600001"));
    // The cell has to go from the disk as well as from the list.
    EXPECT_FALSE(QFileInfo::exists(work.path() + "/store/cells/Harbour_2/VL600002.000"));

    ChartInstallationResults whole;
    // This test did not install VL_SOUND: the engine brings it along. Its deletion must therefore
    // be remembered, or the dataset would return with the next start.
    ASSERT_TRUE(engine().deleteCharts(dataset("VL_SOUND"), nullptr, whole));
    EXPECT_EQ(whole.result, 29);
    EXPECT_TRUE(whole.cells.empty());
    EXPECT_FALSE(dataset("VL_SOUND"));
    // Kept in the store's index; a fresh store brings the dataset back.
    auto same = std::make_shared<platform::SdkWrapperStandIn>();
    // The engine called same reads the store with the deletion. The one called fresh gets no store
    // directory and serves as the comparison, showing that the dataset is there by default.
    same->sdkManager()->sencManager()->setStoreDirectory(work.path() + "/store");
    auto fresh = std::make_shared<platform::SdkWrapperStandIn>();
    // Does for any engine what datasetNames does for the engine of the fixture.
    auto names = [](platform::SencManagerStandIn& e) {
        std::vector<std::shared_ptr<IChartDataSet>> all;
        e.getDatasets(all);
        QStringList out;
        for (const auto& d : all) {
            QString n;
            d->getName(n);
            out << n;
        }
        return out;
    };
    EXPECT_FALSE(names(*same->sdkManager()->sencManager()).contains("VL_SOUND"));
    EXPECT_TRUE(names(*fresh->sdkManager()->sencManager()).contains("VL_SOUND"));
}

TEST_F(SencManagerStoreTest, CertificateChangesPublishTheirEventAfterTheCall)
{
    // An event 41 is already sent while the engine starts. Waiting for it, flushing and then
    // clearing the record makes sure that an event seen later was caused by the calls below.
    ASSERT_TRUE(dispatcher->waitForSent(41, 5000));
    dispatcher->flush();
    dispatcher->clearSent();
    const QString file = work.path() + "/media/IHO.CRT";
    QDir().mkpath(work.path() + "/media");
    ASSERT_TRUE(run("python3", {ECS_FIXTURE_SCRIPT, "certificate", file, "IHO", "--org", "IHO"}));
    std::vector<SACertificate> certificates;
    // Reading the certificates is no change and must send no event. The flush comes before the
    // look, so that one still on its way would be noticed.
    engine().getCertificates(certificates);
    dispatcher->flush();
    EXPECT_TRUE(dispatcher->sent(41).empty());
    SACertInstallationResults r;
    ASSERT_TRUE(engine().installCertificate(file.toStdWString(), r));
    EXPECT_TRUE(dispatcher->waitForSent(41, 5000));
    // Kept in the store.
    auto other = std::make_shared<platform::SdkWrapperStandIn>();
    other->sdkManager()->sencManager()->setStoreDirectory(work.path() + "/store");
    other->sdkManager()->sencManager()->getCertificates(certificates);
    ASSERT_EQ(certificates.size(), 1u);
    EXPECT_EQ(certificates[0], r.certificate);
}

} // namespace

namespace {

// The range from 0 to the largest 64-bit value asks for the entire history. A null cell fails the
// test without being dereferenced and gives an empty list, so callers assert the size before they
// index.
std::vector<DatasetUpdateInfo> historyOf(const std::shared_ptr<IChartCell>& cell)
{
    std::vector<DatasetUpdateInfo> history;
    EXPECT_TRUE(cell && cell->getUpdateHistory(0, std::numeric_limits<int64_t>::max(), history));
    return history;
}

// Attribute 7 is the number of the last update in force. If it cannot be read the test fails, and
// the result is 0 because an unset QVariant converts to 0.
uint32_t updateNumberOf(const std::shared_ptr<IChartCell>& cell)
{
    QVariant value;
    EXPECT_TRUE(cell && cell->getAttribute(7, value));
    return value.toUInt();
}

// Reduces a history to its flags in order, so one comparison checks both the number of updates and
// which of them are rejected.
std::vector<bool> rejectedFlags(const std::vector<DatasetUpdateInfo>& history)
{
    std::vector<bool> out;
    for (const auto& update : history) {
        out.push_back(update.rejected);
    }
    return out;
}

// Midnight in local time, the form in which the engine is expected to give issue dates.
int64_t localDay(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)).toMSecsSinceEpoch(); }

// One base cell with three updates makes four files. Update 2 has a record without a position and
// one with a western longitude; update 3 has no comment and an operation given as the bare number
// 7.
const QByteArray kUpdatedCell = R"({"cells": [
  {"name": "VL610001", "edition": 4, "update": 0, "issued": "20240301", "applied": "20240302", "scale": 22000,
   "bbox": [59.80, 10.50, 59.95, 10.90], "updates": [
     {"number": 1, "issued": "20240410", "comment": "Light inserted", "records": [
        {"operation": "INSERT", "name": "Skarv light", "position": [59.8512, 10.6234]}]},
     {"number": 2, "issued": "20240520", "comment": "Wreck removed", "records": [
        {"operation": "DELETE", "name": "Old wreck"},
        {"operation": "MODIFY", "name": "Skarv No 2", "position": [59.86, -0.5]}]},
     {"number": 3, "issued": "20240630", "records": [{"operation": 7, "name": "Survey mark"}]}]}
]})";

} // namespace

// The history of an installed cell comes from its update files; a rejection is kept in the
// store, and a rejected update brought again is applied again.
TEST_F(SencManagerStoreTest, InstalledUpdatesListTheirRecordsAndRejectionsAreKept)
{
    const QString root = makeSet("UPD", kUpdatedCell);
    ChartInstallationResults r;
    ASSERT_TRUE(install(root, "Harbour_3", r)) << messages(r).toStdString();
    // One result for the base cell and one for each of the three updates.
    ASSERT_EQ(r.cells.size(), 4u);

    std::vector<DatasetUpdateInfo> history = historyOf(cell("Harbour_3", "VL610001"));
    ASSERT_EQ(history.size(), 3u);
    struct Expected {
        uint32_t number;
        int64_t issued;
        const char* info;
        std::vector<std::string> operations;
    };
    // The missing comment of update 3 is expected as an empty text, and its operation 7 as "RUIN
    // 7", so the number stays visible to the user.
    const Expected expected[] = {{1, localDay(2024, 4, 10), "Light inserted", {"INSERT"}},
                                 {2, localDay(2024, 5, 20), "Wreck removed", {"DELETE", "MODIFY"}},
                                 {3, localDay(2024, 6, 30), "", {"RUIN 7"}}};
    for (size_t i = 0; i < history.size(); ++i) {
        EXPECT_EQ(history[i].updateNumber, expected[i].number);
        EXPECT_EQ(history[i].edition, 4u);
        EXPECT_EQ(history[i].updateDate, expected[i].issued);
        EXPECT_EQ(QString::fromStdWString(history[i].info), expected[i].info);
        EXPECT_FALSE(history[i].rejected);
        ASSERT_EQ(history[i].records.size(), expected[i].operations.size()) << i;
        // The records have to repeat the number and the issue date of the update they belong to.
        for (size_t k = 0; k < history[i].records.size(); ++k) {
            EXPECT_EQ(history[i].records[k].operation, expected[i].operations[k]);
            EXPECT_EQ(history[i].records[k].updateNumber, expected[i].number);
            EXPECT_EQ(history[i].records[k].issueDate, expected[i].issued);
        }
    }
    const UpdateRecordInfo& light = history[0].records[0];
    EXPECT_EQ(QString::fromStdWString(light.objectName), "Skarv light");
    ASSERT_EQ(light.positions.size(), 1u);
    // The tolerance of 1e-7 degrees is about one centimetre on the ground.
    EXPECT_NEAR(light.positions[0].latitude(), 59.8512, 1e-7);
    EXPECT_NEAR(light.positions[0].longitude(), 10.6234, 1e-7);
    // A deleted feature without its node has no position; a western longitude keeps its sign.
    EXPECT_TRUE(history[1].records[0].positions.empty());
    ASSERT_EQ(history[1].records[1].positions.size(), 1u);
    EXPECT_NEAR(history[1].records[1].positions[0].longitude(), -0.5, 1e-7);
    EXPECT_EQ(updateNumberOf(cell("Harbour_3", "VL610001")), 3u);

    // Rejecting update 2 takes update 3 with it, as that one builds on it. The flags become false,
    // true, true and the cell falls back to update 1.
    ASSERT_TRUE(engine().rejectUpdate(cell("Harbour_3", "VL610001"), history[1]));
    EXPECT_EQ(rejectedFlags(historyOf(cell("Harbour_3", "VL610001"))), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(updateNumberOf(cell("Harbour_3", "VL610001")), 1u);

    // A new engine over the same store: the history and the rejection are still there.
    auto restarted = std::make_shared<platform::SdkWrapperStandIn>();
    auto& again = *restarted->sdkManager()->sencManager();
    ASSERT_TRUE(again.setStoreDirectory(work.path() + "/store"));
    // The helper cell asks the engine of the fixture, so the search is written out here for the
    // second engine.
    std::shared_ptr<IChartCell> kept;
    std::vector<std::shared_ptr<IChartDataSet>> all;
    again.getDatasets(all);
    for (const auto& d : all) {
        std::vector<std::shared_ptr<IChartCell>> cells;
        d->getCells({}, cells);
        for (const auto& c : cells) {
            QString n;
            if (c->getName(n) && n == "VL610001") {
                kept = c;
            }
        }
    }
    ASSERT_TRUE(kept);
    const std::vector<DatasetUpdateInfo> reread = historyOf(kept);
    EXPECT_EQ(rejectedFlags(reread), (std::vector<bool>{false, true, true}));
    ASSERT_EQ(reread.size(), 3u);
    ASSERT_EQ(reread[0].records.size(), 1u);
    EXPECT_EQ(QString::fromStdWString(reread[0].records[0].objectName), "Skarv light");
    ASSERT_EQ(reread[0].records[0].positions.size(), 1u);
    EXPECT_NEAR(reread[0].records[0].positions[0].latitude(), 59.8512, 1e-7);
    EXPECT_EQ(updateNumberOf(kept), 1u);
    // Ends the second engine before the first one writes to the store again. The reference again
    // must not be used after this.
    restarted.reset();

    // The same set again: update 2 follows the kept update 1, update 3 then follows it.
    ChartInstallationResults reapplied;
    ASSERT_TRUE(install(root, "Harbour_3", reapplied)) << messages(reapplied).toStdString();
    std::vector<InstallationResult> results;
    for (const auto& c : reapplied.cells) {
        results.push_back(c.result);
    }
    // The base cell and update 1 are still in force and give 33. Updates 2 and 3 were rejected, so
    // they are installed anew and give 27.
    EXPECT_EQ(results, (std::vector<InstallationResult>{33, 33, 27, 27}));
    EXPECT_EQ(rejectedFlags(historyOf(cell("Harbour_3", "VL610001"))), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(updateNumberOf(cell("Harbour_3", "VL610001")), 3u);
}

// A fixture cell's rejection is kept in the store as well: the fixture's dataset is taken over.
TEST_F(SencManagerStoreTest, AFixtureCellsRejectionOutlivesTheEngine)
{
    // This cell comes with the engine and not from an installation, so there is nothing about it
    // in the store until the rejection is written.
    const auto harbour = cell("VL_SOUND", "VL400001");
    const std::vector<DatasetUpdateInfo> history = historyOf(harbour);
    ASSERT_EQ(history.size(), 5u);
    // The third of five updates is rejected and the last two go with it, which leaves update 2 in
    // force. The cell object fetched earlier has to show the change too.
    ASSERT_TRUE(engine().rejectUpdate(harbour, history[2]));
    EXPECT_EQ(updateNumberOf(harbour), 2u);
    // Rejecting a later update of what is already rejected changes nothing.
    EXPECT_FALSE(engine().rejectUpdate(harbour, history[3]));

    auto restarted = std::make_shared<platform::SdkWrapperStandIn>();
    auto& again = *restarted->sdkManager()->sencManager();
    ASSERT_TRUE(again.setStoreDirectory(work.path() + "/store"));
    std::vector<std::shared_ptr<IChartDataSet>> all;
    again.getDatasets(all);
    std::shared_ptr<IChartCell> kept;
    for (const auto& d : all) {
        QString n;
        std::vector<std::shared_ptr<IChartCell>> cells;
        if (d->getName(n) && n == "VL_SOUND" && d->getCells({}, cells)) {
            for (const auto& c : cells) {
                // Keeps an earlier find when a later cell does not match. The call overwrites n,
                // which does no harm because the dataset's name was compared before this loop.
                kept = c->getName(n) && n == "VL400001" ? c : kept;
            }
        }
    }
    ASSERT_TRUE(kept);
    const std::vector<DatasetUpdateInfo> reread = historyOf(kept);
    EXPECT_EQ(rejectedFlags(reread), (std::vector<bool>{false, false, true, true, true}));
    ASSERT_EQ(reread.size(), 5u);
    // Besides the flag for rejection, the other details of an update have to survive the store:
    // here the cancellation, then the comment and the operation of a record.
    EXPECT_TRUE(reread[4].canceled);
    EXPECT_EQ(QString::fromStdWString(reread[3].info), "Buoy moved");
    EXPECT_EQ(reread[3].records.at(0).operation, "MOVE");
    EXPECT_EQ(updateNumberOf(kept), 2u);
    // The rest of the fixture cell comes back as it was.
    QVariant information;
    ASSERT_TRUE(kept->getAttribute(53, information));
    EXPECT_EQ(information.toString(), "Tarnvik harbour");
    // Compared with the object from the first engine, so the expected kind is not written down a
    // second time.
    EXPECT_EQ(kept->getKind(), harbour->getKind());
}

// A damaged index (a power cut while another program wrote it, a bad sector) is set aside for a
// maintainer; the store starts empty where it is and keeps what is installed after that.
TEST_F(SencManagerStoreTest, ADamagedIndexIsKeptAsideAndTheStoreGoesOnWhereItIs)
{
    const QString store = work.path() + "/store";
    const QString root = makeSet("SET", kTwoCells);
    ChartInstallationResults r;
    ASSERT_TRUE(install(root, "Harbour_2", r)) << messages(r).toStdString();
    // A copy of the good index. Its first half is the first damage and is looked for again at the
    // end of the test.
    const QByteArray whole = readFile(store + "/index.json");
    ASSERT_GT(whole.size(), 10);

    // Two kinds of damage: text that breaks off in the middle and does not parse, and valid JSON
    // that holds an array at the top.
    for (const QByteArray& damaged : {whole.left(whole.size() / 2), QByteArray("[1, 2]")}) {
        SCOPED_TRACE(damaged.left(20).toStdString());
        writeFile(store + "/index.json", damaged);
        // In the second round the file set aside in the first is still there, so the test counts
        // one more than before and not exactly one.
        const QStringList asideBefore = QDir(store).entryList({"index.json.corrupt-*"}, QDir::Files);
        // Emptied so that the single log line expected below belongs to this round.
        sdk->callLog()->clear();
        // A damaged index is no reason to refuse the directory: the call still succeeds.
        ASSERT_TRUE(engine().setStoreDirectory(store));
        const QStringList aside = QDir(store).entryList({"index.json.corrupt-*"}, QDir::Files);
        ASSERT_EQ(aside.size(), asideBefore.size() + 1);
        // The damaged file was moved and not copied, so the next index starts from nothing.
        EXPECT_FALSE(QFileInfo::exists(store + "/index.json"));
        EXPECT_EQ(sdk->callLog()->entriesStartingWith("SencManager: " + (store + "/index.json").toStdString()).size(), 1u);
        EXPECT_FALSE(datasetNames().contains("Harbour_2"));

        // Installed again, the set is kept in the same directory for the next start.
        ChartInstallationResults again;
        ASSERT_TRUE(install(root, "Harbour_2", again)) << messages(again).toStdString();
        // 27 and not 33: the index that knew of the earlier installation is gone, so the same set
        // counts as new.
        EXPECT_EQ(again.result, 27);
        auto restarted = std::make_shared<platform::SdkWrapperStandIn>();
        ASSERT_TRUE(restarted->sdkManager()->sencManager()->setStoreDirectory(store));
        std::vector<std::shared_ptr<IChartDataSet>> all;
        restarted->sdkManager()->sencManager()->getDatasets(all);
        EXPECT_TRUE(std::any_of(all.begin(), all.end(), [](const auto& d) {
            QString n;
            return d->getName(n) && n == "Harbour_2";
        }));
    }
    // The damaged bytes are still there to look at.
    QStringList aside = QDir(store).entryList({"index.json.corrupt-*"}, QDir::Files, QDir::Name);
    ASSERT_EQ(aside.size(), 2);
    // Both files are read and searched for either content, so the test does not depend on how the
    // names of the files set aside are sorted.
    QList<QByteArray> kept{readFile(store + "/" + aside[0]), readFile(store + "/" + aside[1])};
    EXPECT_TRUE(kept.contains(whole.left(whole.size() / 2)));
    EXPECT_TRUE(kept.contains(QByteArray("[1, 2]")));
}
