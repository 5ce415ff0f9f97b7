#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <utility>

#include "AppModules.h"
#include "ManualTimeSource.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "SdkManagerStandIn.h"
#include "TestUtils.h"
#include "event_dispatch/EventIds.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "logbook/LogbookStandIn.h"
#include "managers/SencManagerStandIn.h"

using velmora::ecs::gui::SencWidgetModel;

namespace {

// Returns void because ASSERT_TRUE can only be used in a function that does. A failed open
// therefore ends this helper and marks the test as failed, but the calling test carries on with
// its next line. The file is closed when the QFile goes out of scope, so its content is complete
// once the call returns.
void writeFile(const QString& path, const QByteArray& content = "x")
{
    // Missing parent directories are made first, since QFile creates a file but not the path to
    // it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Succeeds only when the program started, ended by itself and returned 0. The start and the run
// have separate limits of 30 seconds, and the chain stops at the first failure, so the exit status
// is not looked at for a program that could not be started. Relative names in the arguments
// resolve against workDir, which also decides the entry names stored in the archives.
bool run(const QString& program, const QStringList& arguments, const QString& workDir)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    return process.waitForStarted(30000) && process.waitForFinished(30000) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The hits of one search, gathered on the GUI thread until the search reports its end.
struct Hits {
    QStringList charts, permits, certificates;
};

// GoogleTest builds a new fixture for each test, so the directory tree, the log lines and the
// modules start afresh. Members are destroyed in reverse order: the modules go before the logger,
// and the temporary directory is removed last, after whatever may still use files in it.
class SencWidgetModelTest : public ::testing::Test {
protected:
    SencWidgetModelTest()
    {
        // The members, modules among them, are already constructed when this body runs, so the
        // logger installed here receives what is logged from this point on. The environment
        // variable is what leads the code under test to the temporary root.
        velmora::logger::LOG::setLogger(logger);
        qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8());
        media = root.path() + "/media";
        QDir().mkpath(media);
    }
    ~SencWidgetModelTest() override
    {
        // Undone before the members are destroyed. The variable belongs to the whole process, so
        // leaving it set would pass a removed directory on to later tests.
        qunsetenv("ECS_SYSTEM_ROOT");
        velmora::logger::LOG::setLogger({});
    }

    platform::SencManagerStandIn& senc() { return *modules.sdk->sdkManager()->sencManager(); }

    // Connects before the request, so that nothing emitted by the task is missed.
    void collect(SencWidgetModel& model, Hits& hits, bool& ended)
    {
        // The type number picks the list: 0 is a chart, 1 a permit, and any other value lands in
        // certificates. The model is the context object, so the slot runs in the model's thread
        // and needs no lock around the lists.
        QObject::connect(&model, &SencWidgetModel::fileFounded, &model, [&hits](int type, const QString& info) {
            (type == 0 ? hits.charts : type == 1 ? hits.permits : hits.certificates) << info;
        });
        // The signal fires on both changes of the state. At the start isSearching() is true and
        // the flag stays false; at the end it is false and the flag is raised. The flag then stays
        // raised until the caller resets it.
        QObject::connect(&model, &SencWidgetModel::isSearchingChanged, &model,
                         [&model, &ended] { ended = ended || !model.isSearching(); });
    }

    // Runs one complete search on a model of its own and returns what it reported. The request
    // comes in as a member pointer, so the scan buttons for charts, permits and certificates share
    // this path. The wait uses EXPECT because ASSERT cannot be used in a function that returns a
    // value; after a timeout the hits gathered so far are still returned.
    Hits search(void (SencWidgetModel::*request)())
    {
        SencWidgetModel model;
        Hits hits;
        bool ended = false;
        collect(model, hits, ended);
        (model.*request)();
        EXPECT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
        return hits;
    }

    // Matches a part of the text and only lines of severity ERROR, so the same words logged at a
    // lower level do not count. Callers that check several steps with the same text clear the
    // logger in between, otherwise an old line would answer for the new step.
    bool errorLogged(const std::string& text) const
    {
        for (const auto& line : logger->lines()) {
            if (line.severity == velmora::logger::LogSeverity::ERROR && line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    QTemporaryDir root;
    QString media;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
};

TEST_F(SencWidgetModelTest, ChartSearchOverAMediumTree)
{
    const QString stick = media + "/STICK";
    // The two sets differ in SERIAL.ENC alone. SET_A without it is expected as Unencrypted, SET_B
    // with it as Encrypted. The set below .hidden has no entry in the expected list, since hidden
    // directories are not entered.
    writeFile(stick + "/SET_A/ENC_ROOT/CATALOG.031");
    writeFile(stick + "/SET_B/ENC_ROOT/CATALOG.031");
    writeFile(stick + "/SET_B/ENC_ROOT/SERIAL.ENC");
    writeFile(stick + "/.hidden/ENC_ROOT/CATALOG.031");
    // A link to a directory outside the medium whose set lies one level below it: the link
    // is handed over as a directory, but the walk does not follow it.
    writeFile(root.path() + "/outside/SET/CATALOG.031");
    ASSERT_TRUE(QFile::link(root.path() + "/outside", stick + "/link"));

    const QString src = root.path() + "/src";
    // Raw material for the archives, kept outside the media folder so that it cannot turn up as a
    // hit itself. The names differ in case on purpose: an archive holding ENC_ROOT/CATALOG.031 or
    // data/senc/x is expected as a hit, while lower.tar with catalog.031 and SENC/x is not.
    writeFile(src + "/ENC_ROOT/CATALOG.031");
    writeFile(src + "/data/senc/x");
    writeFile(src + "/catalog.031");
    writeFile(src + "/SENC/x");
    ASSERT_TRUE(run("tar", {"-czf", stick + "/charts.tar.gz", "ENC_ROOT/CATALOG.031"}, src));
    ASSERT_TRUE(run("tar", {"-czf", stick + "/charts.tgz", "ENC_ROOT/CATALOG.031"}, src));
    ASSERT_TRUE(run("tar", {"-cf", stick + "/lower.tar", "catalog.031", "SENC/x"}, src));
    // With -c, sys.argv[1] is the first argument after the script text, here the path of the
    // archive. The entry is stored as data/senc/x because the script runs in the src directory.
    ASSERT_TRUE(run("python3",
                    {"-c",
                     "import zipfile,sys\n"
                     "with zipfile.ZipFile(sys.argv[1],'w') as z: z.write('data/senc/x')\n",
                     stick + "/SET.ZIP"},
                    src));

    // Directories without content for which the engine's answer is dictated. K0 has kind 0 and
    // must not be reported, although its encryption value 1 is a known one. K9, K15 and K17 have
    // kinds without a text and are reported all the same, with an empty middle field, so a hit
    // depends on the kind being other than 0 and not on its text.
    for (const auto& [name, type, encryption] : std::vector<std::tuple<QString, int, int>>{
             {"K0", 0, 1}, {"K9", 9, 1}, {"K15", 15, 2}, {"K17", 17, 0}, {"K16", 16, 3}, {"K7", 7, 2}}) {
        QDir().mkpath(stick + "/" + name);
        senc().setMediaInfoOverride((stick + "/" + name).toStdWString(), type, encryption);
    }

    Hits hits = search(&SencWidgetModel::btnScanEncsClicked);
    // The order in which the walk meets directories is not fixed, so both lists are sorted before
    // comparing. The comparison is still exact: a missing, additional or doubled hit makes it
    // fail.
    hits.charts.sort();
    QStringList expected{
        stick + "/SET_A/ENC_ROOT,ENC,Unencrypted",
        stick + "/SET_B/ENC_ROOT,ENC,Encrypted",
        stick + "/charts.tar.gz,Archive,Unknown",
        stick + "/SET.ZIP,Archive,Unknown",
        stick + "/K9,,Unencrypted",
        stick + "/K15,,Encrypted",
        stick + "/K17,,Unknown",
        stick + "/K16,AML v.3,",
        stick + "/K7,ENC AIO SENC,Encrypted",
    };
    expected.sort();
    EXPECT_EQ(hits.charts, expected);
    EXPECT_TRUE(hits.permits.isEmpty());
}

TEST_F(SencWidgetModelTest, KindAndEncryptionTexts)
{
    // Kinds 1 to 7 are sums of 1 for ENC, 2 for AIO and 4 for SENC, for example 5 = 4 + 1 gives
    // "ENC SENC". 8 and 16 stand alone and do not combine: 9 = 8 + 1 and 17 = 16 + 1 give an empty
    // text, as do 0, 15 and negative values.
    const std::vector<std::pair<int, QString>> kinds{{0, ""},        {1, "ENC"},          {2, "AIO"},
                                                     {3, "ENC AIO"}, {4, "SENC"},         {5, "ENC SENC"},
                                                     {6, "AIO SENC"}, {7, "ENC AIO SENC"}, {8, "AML v.2"},
                                                     {9, ""},        {15, ""},            {16, "AML v.3"},
                                                     {17, ""},       {-1, ""}};
    for (const auto& [type, text] : kinds) {
        EXPECT_EQ(SencWidgetModel::mediaKindText(type), text) << type;
    }
    // 0 is a value with a text of its own, "Unknown", while values outside 0 to 2 give an empty
    // text. A hit can therefore end in a bare comma, as the K16 entry of the chart search does
    // with encryption 3.
    const std::vector<std::pair<int, QString>> encryptions{
        {0, "Unknown"}, {1, "Unencrypted"}, {2, "Encrypted"}, {3, ""}, {-1, ""}};
    for (const auto& [value, text] : encryptions) {
        EXPECT_EQ(SencWidgetModel::encryptionText(value), text) << value;
    }
}

TEST_F(SencWidgetModelTest, PermitAndCertificateSearchesMatchNamesCaseSensitively)
{
    const QString stick = media + "/STICK";
    // The name only has to contain PERMIT.TXT, so OLD_PERMIT.TXT.bak counts, while permit.txt
    // fails on its case. IHO.CRT and IHO.crt test the same rule for certificates, and the copy
    // below .hidden must stay unseen.
    writeFile(stick + "/PERMIT.TXT");
    writeFile(stick + "/a/OLD_PERMIT.TXT.bak");
    writeFile(stick + "/b/permit.txt");
    writeFile(stick + "/IHO.CRT");
    writeFile(stick + "/IHO.crt");
    writeFile(stick + "/.hidden/PERMIT.TXT");
    writeFile(root.path() + "/src/X/PERMIT.TXT");
    writeFile(root.path() + "/src/X/SA.CRT");
    ASSERT_TRUE(run("python3",
                    {"-c",
                     "import zipfile,sys\n"
                     "with zipfile.ZipFile(sys.argv[1],'w') as z: z.write('X/PERMIT.TXT'); z.write('X/SA.CRT')\n",
                     stick + "/keys.zip"},
                    root.path() + "/src"));
    // A name that is not valid UTF-8 is still listed.
    const QByteArray odd = QFile::encodeName(stick) + "/\xff\xfePERMIT.TXT";
    {
        // Creating the file and building the expected entry go through the same decodeName call,
        // so both sides agree whatever the locale makes of the two bytes. The file stays empty,
        // because this search goes by the name.
        QFile file(QFile::decodeName(odd));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    Hits permits = search(&SencWidgetModel::btnScanPermitsClicked);
    permits.permits.sort();
    // A hit inside an archive is written as the path of the archive continued by the entry name,
    // as in keys.zip/X/PERMIT.TXT. The install calls accept paths of the same form.
    QStringList expected{stick + "/PERMIT.TXT", stick + "/a/OLD_PERMIT.TXT.bak", stick + "/keys.zip/X/PERMIT.TXT",
                         QFile::decodeName(odd)};
    expected.sort();
    EXPECT_EQ(permits.permits, expected);

    Hits certificates = search(&SencWidgetModel::btnScanCertsClicked);
    certificates.certificates.sort();
    EXPECT_EQ(certificates.certificates, (QStringList{stick + "/IHO.CRT", stick + "/keys.zip/X/SA.CRT"}));
}

TEST_F(SencWidgetModelTest, TruncatedArchiveIsSearchedInTheEntriesReadBeforeTheCut)
{
    const QString src = root.path() + "/src";
    writeFile(src + "/ENC_ROOT/CATALOG.031");
    // The order of the entries matters. In plain 512-byte tar blocks the catalogue takes 1024
    // bytes, header and padded content, and the header of BIG.000 ends at 1536. A cut at 5000
    // bytes leaves the first entry whole and the second with 3464 of its 200000 bytes.
    writeFile(src + "/ENC_ROOT/BIG.000", QByteArray(200000, 'b'));
    const QString whole = root.path() + "/whole.tar";
    ASSERT_TRUE(run("tar", {"-cf", whole, "ENC_ROOT/CATALOG.031", "ENC_ROOT/BIG.000"}, src));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    writeFile(media + "/cut.tar", file.readAll().left(5000));

    const Hits hits = search(&SencWidgetModel::btnScanEncsClicked);
    // The matching entry lies before the cut, so the archive is still a hit, and the read error
    // behind it must not withdraw it.
    EXPECT_EQ(hits.charts, QStringList{media + "/cut.tar,Archive,Unknown"});
}

// The cancel lands while the engine looks at a directory: nothing more is reported, the
// search ends, and a second page's request made meanwhile starts nothing.
TEST_F(SencWidgetModelTest, CancelAtTheMediaInfoHoldStopsTheSearch)
{
    writeFile(media + "/STICK/SET_A/CATALOG.031");
    writeFile(media + "/STICK/PERMIT.TXT");
    // Set before the request, so the search cannot run past its first look at a directory before
    // the test has hold of it.
    senc().holdMediaInfo();
    SencWidgetModel model;
    Hits hits;
    bool ended = false;
    collect(model, hits, ended);
    model.btnScanEncsClicked();
    // Once this returns the search is known to be inside the engine call. Without the wait, the
    // cancel could come before the search had done anything and the test would prove much less.
    ASSERT_TRUE(senc().waitForMediaInfoHeld(5000));
    EXPECT_TRUE(model.isSearching());
    // PERMIT.TXT lies on the medium, so a permit search that had started would have had something
    // to report. The cancel has to come before the release, otherwise the held search could go on
    // and report SET_A.
    model.btnScanPermitsClicked();
    model.cancelSearch();
    senc().releaseMediaInfo();
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
    EXPECT_FALSE(model.isSearching());
    EXPECT_TRUE(hits.charts.isEmpty());
    EXPECT_TRUE(hits.permits.isEmpty());
}

TEST_F(SencWidgetModelTest, InstallationIsBracketedByEvent67AlsoWhenTheEngineRefuses)
{
    // Nothing creates the SET directory in this test, so the engine has no charts to install and
    // refuses. The request itself is still accepted: installCharts answers whether a task was
    // started, and the outcome arrives later through showInfo.
    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });
    bool ended = false;
    QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                     [&model, &ended] { ended = ended || !model.isInstalling(); });
    ASSERT_TRUE(model.installCharts(media + "/SET", "Harbour_2"));
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));

    const auto sent = modules.dispatcher->sent(velmora::event_dispatch::ChartInstallationNotice);
    // The exact count is asserted before the loop, since the payload check depends on the
    // position: the first notice carries false and the second true, both with the number 1.
    ASSERT_EQ(sent.size(), 2u);
    for (size_t i = 0; i < sent.size(); ++i) {
        // any_cast needs exactly the stored type and throws std::bad_any_cast for any other, so a
        // changed payload type shows up here even if the values would still convert.
        const auto payload = std::any_cast<std::pair<uint64_t, bool>>(sent[i].payload);
        EXPECT_EQ(payload.first, 1u);
        EXPECT_EQ(payload.second, i == 1);
        EXPECT_EQ(sent[i].sender.value, 0u);
        EXPECT_TRUE(sent[i].sender.name.empty());
        EXPECT_GT(sent[i].sender.timestamp, 0u);
    }
    // The specific failure is announced before the general closing text. More texts may follow, so
    // only a minimum is required before the two are read by index.
    ASSERT_GE(infos.size(), 2);
    EXPECT_EQ(infos[0], "Installation failed (see installation log).");
    EXPECT_EQ(infos[1], "The installation passed with errors (see installation log).");
    EXPECT_FALSE(model.datasets().empty());
}

// The flag is raised before the task is queued: a request while one runs starts nothing.
TEST_F(SencWidgetModelTest, InstallationWhileOneRunsStartsNothing)
{
    // The first installation is stopped inside the engine, which gives the second request a
    // defined moment to arrive. Without the hold the first could have ended already, and the
    // refusal would depend on timing.
    senc().holdInstallCharts();
    SencWidgetModel model;
    bool ended = false;
    QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                     [&model, &ended] { ended = ended || !model.isInstalling(); });
    ASSERT_TRUE(model.installCharts(media + "/SET", "Harbour_2"));
    ASSERT_TRUE(senc().waitForInstallChartsHeld(5000));
    EXPECT_TRUE(model.isInstalling());
    EXPECT_FALSE(model.installCharts(media + "/SET", "Harbour_3"));
    senc().releaseInstallCharts();
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
    // The refused request left no trace: the engine was called once, and the two notices are the
    // opening and closing one of the first installation.
    EXPECT_EQ(modules.calls("SencManager::installCharts").size(), 1u);
    EXPECT_EQ(modules.dispatcher->sent(velmora::event_dispatch::ChartInstallationNotice).size(), 2u);
    // Once it has ended, the next one runs.
    ended = false;
    // The flag was set back just above because it never falls by itself. Left raised, it would let
    // the next wait return at once, before this installation had ended.
    EXPECT_TRUE(model.installCharts(media + "/SET", "Harbour_3"));
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
}

TEST_F(SencWidgetModelTest, InstallationWithoutTheChartDataServiceSendsNoEvent)
{
    // The SDK manager stays in place and only the chart service is taken away. The task is still
    // started and reports its failure at the end, so installCharts returns true here as well.
    modules.sdk->sdkManager()->setManagerAvailable("SencManager", false);
    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });
    bool ended = false;
    QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                     [&model, &ended] { ended = ended || !model.isInstalling(); });
    ASSERT_TRUE(model.installCharts(media + "/SET", "Harbour_2"));
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
    // Compared as a whole list: this failure has one text and no closing text. No notice is sent
    // either, unlike the case where the engine exists and refuses.
    EXPECT_EQ(infos, QStringList{"Installation failed, internal error."});
    EXPECT_TRUE(errorLogged("Senc manager nullptr"));
    EXPECT_TRUE(modules.dispatcher->sent(velmora::event_dispatch::ChartInstallationNotice).empty());
}

TEST_F(SencWidgetModelTest, InstallationWithoutTheDispatcherStillRuns)
{
    // The application loses its dispatcher, but the fixture keeps its own pointer to it, so the
    // test can still ask what was sent. The installation must get as far as the engine's refusal
    // without one.
    modules.App()->setEventDispatcher({});
    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });
    bool ended = false;
    QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                     [&model, &ended] { ended = ended || !model.isInstalling(); });
    ASSERT_TRUE(model.installCharts(media + "/SET", "Harbour_2"));
    ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
    EXPECT_TRUE(infos.contains("Installation failed (see installation log)."));
    EXPECT_TRUE(modules.dispatcher->sent(velmora::event_dispatch::ChartInstallationNotice).empty());
}

TEST_F(SencWidgetModelTest, MissingCollaboratorLines)
{
    // The row with engine false has no SDK manager at all; the one with true has an SDK manager
    // that offers no SencManager. The texts differ by caller as well: the chart installation, the
    // search and the remaining calls each log their own wording.
    const struct {
        bool engine;
        const char* installation;
        const char* others;
        const char* search;
    } rows[] = {
        {false, "Sdk manager nullptr", "sdkManager is nullptr", "searchCharts: sdk is nullptr"},
        {true, "Senc manager nullptr", "sencManager is nullptr", "searchCharts: senc manager is nullptr"},
    };
    for (const auto& row : rows) {
        logger->clear();
        if (row.engine) {
            // Puts back the manager that the first row removed. The service can only be missing
            // from an SDK manager that is there, so this row tests the second step of the lookup.
            modules.App()->setSdkManager(modules.sdk->getSdkManager());
            modules.sdk->sdkManager()->setManagerAvailable("SencManager", false);
        } else {
            modules.App()->setSdkManager({});
        }
        SencWidgetModel model;
        model.installPermit(media + "/PERMIT.TXT");
        EXPECT_TRUE(errorLogged(row.others)) << row.others;
        logger->clear();
        EXPECT_FALSE(model.installCertificate(media + "/IHO.CRT"));
        EXPECT_TRUE(errorLogged(row.others)) << row.others;
        logger->clear();
        EXPECT_TRUE(model.getCertificateInfo(media + "/IHO.CRT").isEmpty());
        EXPECT_TRUE(errorLogged(row.others)) << row.others;
        logger->clear();
        model.loadDatasets();
        EXPECT_TRUE(errorLogged(row.others)) << row.others;
        logger->clear();
        // An archive path is answered without asking the engine at all.
        EXPECT_TRUE(model.getCertificateInfo(media + "/keys.zip/IHO.CRT").isEmpty());
        EXPECT_TRUE(model.getCertificateInfo(media + "/keys.tar.gz/IHO.CRT").isEmpty());
        EXPECT_FALSE(errorLogged(row.others));

        bool ended = false;
        QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                         [&model, &ended] { ended = ended || !model.isInstalling(); });
        ASSERT_TRUE(model.installCharts(media + "/SET", "X"));
        ASSERT_TRUE(ecs_test::waitUntil([&ended] { return ended; }));
        EXPECT_TRUE(errorLogged(row.installation)) << row.installation;

        Hits hits;
        bool searched = false;
        collect(model, hits, searched);
        // Gives the search a set it would otherwise find, so the empty result comes from the
        // missing engine and not from an empty medium. The search must still report its end, or
        // the page would stay in its searching state.
        writeFile(media + "/SET/CATALOG.031");
        model.btnScanEncsClicked();
        ASSERT_TRUE(ecs_test::waitUntil([&searched] { return searched; }));
        EXPECT_TRUE(hits.charts.isEmpty());
        EXPECT_TRUE(errorLogged(row.search)) << row.search;
    }
}

// Certificates made by openssl, read by the engine stand-in through Qt Network.
TEST_F(SencWidgetModelTest, CertificateDescriptionAndInstallation)
{
    const QString dir = media + "/STICK";
    QDir().mkpath(dir);
    const auto makeCertificate = [&dir](const QString& file, const QString& subject) {
        // The -x509 option makes the certificate self-signed, and -nodes leaves the key without a
        // pass phrase; a prompt for one would hold the program until the time limit of run. 30
        // days keep the certificate unexpired while the test runs.
        return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/" + file + ".key",
                               "-out", dir + "/" + file, "-days", "30", "-subj", subject},
                   dir);
    };
    ASSERT_TRUE(makeCertificate("IHO.CRT", "/O=IHO/CN=IHO"));
    ASSERT_TRUE(makeCertificate("OTHER.PEM", "/O=ACME/CN=Acme SA"));
    // IHO.CRT stays in PEM form while OTHER.CRT becomes DER, so both encodings pass through the
    // reader under the same file ending.
    ASSERT_TRUE(run("openssl", {"x509", "-in", dir + "/OTHER.PEM", "-outform", "DER", "-out", dir + "/OTHER.CRT"}, dir));
    writeFile(dir + "/TEXT.CRT", "not a certificate\n");
    QFile der(dir + "/OTHER.CRT");
    ASSERT_TRUE(der.open(QIODevice::ReadOnly));
    writeFile(dir + "/CUT.CRT", der.readAll().left(100));

    // The validity agrees with what openssl prints.
    QProcess dates;
    dates.start("openssl", {"x509", "-in", dir + "/IHO.CRT", "-noout", "-dates"});
    ASSERT_TRUE(dates.waitForFinished(60000));
    const QStringList printed = QString::fromUtf8(dates.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(printed.size(), 2);
    // Turns a line such as "notBefore=Jan  1 00:00:00 2030 GMT" into milliseconds. section drops
    // the part before the equals sign, and simplified reduces the double space before a one-digit
    // day, which the pattern would not match. fromString yields local time, so the same clock
    // reading is then declared to be UTC.
    const auto parse = [](QString text) {
        text = text.section('=', 1).simplified();
        QDateTime time = QDateTime::fromString(text, "MMM d HH:mm:ss yyyy 'GMT'");
        time.setTimeSpec(Qt::UTC);
        return time.toMSecsSinceEpoch();
    };
    SACertificate read;
    ASSERT_TRUE(senc().getCertificateInfo((dir + "/IHO.CRT").toStdWString(), read));
    EXPECT_EQ(read.start, parse(printed[0]));
    EXPECT_EQ(read.end, parse(printed[1]));
    EXPECT_TRUE(read.isIHO);
    EXPECT_EQ(read.name, L"IHO");

    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });
    QVariantMap info = model.getCertificateInfo(dir + "/IHO.CRT");
    EXPECT_EQ(info.value("name").toString(), "IHO");
    // The page shows local dates, while the engine keeps milliseconds in UTC. Near midnight the
    // two can fall on different days, so the expected text is converted in the same way.
    EXPECT_EQ(info.value("start").toString(),
              QDateTime::fromMSecsSinceEpoch(read.start).toLocalTime().toString("dd.MM.yyyy"));
    EXPECT_EQ(info.value("end").toString(), QDateTime::fromMSecsSinceEpoch(read.end).toLocalTime().toString("dd.MM.yyyy"));
    EXPECT_TRUE(info.value("isIHO").toBool());
    EXPECT_FALSE(info.value("isInstalled").toBool());
    EXPECT_FALSE(info.value("isExpired").toBool());

    // The first installation succeeds and turns isInstalled to true. A second one of the same
    // certificate is refused with the error text and does not add another copy, as the count at
    // the end confirms.
    EXPECT_TRUE(model.installCertificate(dir + "/IHO.CRT"));
    EXPECT_EQ(infos.last(), "The installation was successful.");
    EXPECT_TRUE(model.getCertificateInfo(dir + "/IHO.CRT").value("isInstalled").toBool());
    EXPECT_FALSE(model.installCertificate(dir + "/IHO.CRT"));
    EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).");

    EXPECT_FALSE(model.getCertificateInfo(dir + "/OTHER.CRT").value("isIHO").toBool());
    // A certificate that is not the IHO's is still installed and returns true; the difference is
    // the warning text.
    EXPECT_TRUE(model.installCertificate(dir + "/OTHER.CRT"));
    EXPECT_EQ(infos.last(), "The installation passed with warnings (see installation log).");

    // Plain text and the first 100 bytes of a DER certificate take the same path: an empty
    // description, a refused installation and result 6 from the engine.
    for (const char* file : {"/TEXT.CRT", "/CUT.CRT"}) {
        EXPECT_TRUE(model.getCertificateInfo(dir + file).isEmpty()) << file;
        EXPECT_FALSE(model.installCertificate(dir + file)) << file;
        EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).") << file;
        SACertInstallationResults r;
        EXPECT_FALSE(senc().installCertificate((dir + file).toStdWString(), r)) << file;
        EXPECT_EQ(r.result, 6) << file;
    }
    std::vector<SACertificate> installed;
    ASSERT_TRUE(senc().getCertificates(installed));
    // IHO.CRT once and OTHER.CRT once. The repeated attempt and the two unreadable files added
    // nothing.
    EXPECT_EQ(installed.size(), 2u);
}

// Certificates signed by a throw-away CA with fixed validity: their dates agree with openssl's,
// and "isExpired" follows the clock, false while the end is exactly now.
TEST_F(SencWidgetModelTest, CertificateValidityFollowsTheClock)
{
    const QString dir = media + "/CA";
    QDir().mkpath(dir + "/issued");
    // The openssl ca command keeps its books in files that have to exist beforehand: an empty
    // index, the next serial number and the directory for issued copies. The empty content is
    // passed explicitly because writeFile would otherwise write an "x".
    writeFile(dir + "/index.txt", "");
    writeFile(dir + "/serial", "1000\n");
    // The paths are relative, so the command must run in this directory. Both certificates below
    // carry the same subject, which unique_subject = no permits; with yes the second would be
    // refused. The policy requires a common name and leaves the organization optional.
    writeFile(dir + "/ca.cnf", "[ca]\ndefault_ca = own\n[own]\ndir = .\ndatabase = index.txt\n"
                               "new_certs_dir = issued\nserial = serial\ndefault_md = sha256\n"
                               "policy = any\nunique_subject = no\n[any]\ncommonName = supplied\n"
                               "organizationName = optional\n");
    ASSERT_TRUE(run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                                "-days", "3650", "-subj", "/CN=Throw-away CA"},
                    dir));
    struct Signed {
        const char* file;
        const char* start;
        const char* end;
        bool expired;
    };
    // With the real clock, FUTURE.CRT is not yet valid but counts as not expired: isExpired looks
    // at the end of the validity and not at its start.
    for (const Signed& c : {Signed{"EXPIRED.CRT", "20200101000000Z", "20210101000000Z", true},
                            Signed{"FUTURE.CRT", "20400101000000Z", "20410101000000Z", false}}) {
        ASSERT_TRUE(run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", QString(c.file) + ".key", "-out",
                                    QString(c.file) + ".csr", "-subj", "/CN=Acme SA/O=ACME"},
                        dir));
        ASSERT_TRUE(run("openssl", {"ca", "-batch", "-config", "ca.cnf", "-cert", "ca.pem", "-keyfile", "ca.key", "-in",
                                    QString(c.file) + ".csr", "-out", c.file, "-startdate", c.start, "-enddate", c.end,
                                    "-notext"},
                        dir));
        SACertificate read;
        ASSERT_TRUE(senc().getCertificateInfo((dir + "/" + c.file).toStdWString(), read)) << c.file;
        const auto utc = [](const char* text) {
            // left(14) drops the closing Z, which the pattern does not contain; the time is
            // declared as UTC in the next statement instead.
            QDateTime time = QDateTime::fromString(QString(text).left(14), "yyyyMMddHHmmss");
            time.setTimeSpec(Qt::UTC);
            return time.toMSecsSinceEpoch();
        };
        EXPECT_EQ(read.start, utc(c.start)) << c.file;
        EXPECT_EQ(read.end, utc(c.end)) << c.file;
        SencWidgetModel model;
        EXPECT_EQ(model.getCertificateInfo(dir + "/" + c.file).value("isExpired").toBool(), c.expired) << c.file;

        // From here on the model takes the time from this clock. At exactly read.end the
        // certificate is not expired, one millisecond later it is, so the end itself still belongs
        // to the validity. The same holds for EXPIRED.CRT, whose answer changes to false once the
        // clock is set back to its end.
        ecs_test::ManualTimeSource clock(QDateTime::fromMSecsSinceEpoch(read.end, Qt::UTC));
        model.setTimeSource(&clock);
        EXPECT_FALSE(model.getCertificateInfo(dir + "/" + c.file).value("isExpired").toBool()) << c.file;
        clock.setNow(QDateTime::fromMSecsSinceEpoch(read.end + 1, Qt::UTC));
        EXPECT_TRUE(model.getCertificateInfo(dir + "/" + c.file).value("isExpired").toBool()) << c.file;
        // The clock was created after the model and is destroyed before it, so the model must let
        // go of the pointer while it is still valid.
        model.setTimeSource(nullptr);
    }
}

// The lines of the installation records the centre wrote, one entry a record, in no
// particular order (records of one millisecond keep none).
std::multiset<QStringList> installationRecords(platform::LogbookStandIn& logbook)
{
    std::vector<LogRecordEncInstall> records;
    uint64_t count = 0;
    std::multiset<QStringList> all;
    if (!logbook.selectEncInstall(0, 4000000000000ull, 1, 1, records, count)) {
        return all;
    }
    for (const LogRecordEncInstall& record : records) {
        QStringList lines;
        // The text of a record is a JSON object whose "results" array holds the lines. Text that
        // is not such an object gives an empty list, which is inserted too, so a malformed record
        // still shows up in the comparison.
        const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(record.text)).object();
        for (const QJsonValue& line : object.value("results").toArray()) {
            lines << line.toString();
        }
        all.insert(lines);
    }
    return all;
}

// Files that are not what their names say are refused as the format faults of the medium they
// are, with texts the navigator can act on, and never read without end.
TEST_F(SencWidgetModelTest, FilesThatAreNoCertificatesOrPermitsAnswerTheirFormatCodes)
{
    const QString dir = media + "/STICK";
    const QByteArray header = ":DATE 20250101 10:00\n:VERSION 2\n:ENC\n";
    // The literals are joined by the compiler and split to show the fields: an 8-character cell
    // name followed by the date 20300101, then 48 hexadecimal digits, then the comma-separated
    // rest. The line is good in itself, so a refusal below comes from the file around it.
    const QByteArray permit = "VL30000120300101" "0123456789ABCDEF0123456789abcdef00FF00FF00FF00FF" ",0,3,PR,first\n";
    writeFile(dir + "/TEXT.CRT", "-----BEGIN NOTHING-----\nnot a certificate\n");
    // 1048577 bytes, one more than a mebibyte, of a letter that is valid Base64 but no
    // certificate. The links to /dev/zero go further and never reach an end, so a reader without a
    // limit would not return.
    writeFile(dir + "/BIG.CRT", QByteArray((1 << 20) + 1, 'A'));
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/ZERO.CRT"));
    QDir().mkpath(dir + "/FOLDER.CRT");
    writeFile(dir + "/plain/PERMIT.TXT", permit);
    // Header and permit are both well formed, but 4194304 newlines lie between them. The file is
    // refused as a whole with 11 and no permit is returned, so the good line behind the filling
    // must not be installed.
    writeFile(dir + "/big/PERMIT.TXT", header + QByteArray(4 << 20, '\n') + permit);
    QDir().mkpath(dir + "/zero");
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "/zero/PERMIT.TXT"));
    struct Row {
        const char* file;
        InstallationResult expected;
    };
    // A file that exists but is no certificate answers 6, even when it is a directory or has no
    // end; a missing one answers 41. The permit table below draws the same line with 11 and 35.
    for (const Row& row : {Row{"/TEXT.CRT", 6}, Row{"/BIG.CRT", 6}, Row{"/ZERO.CRT", 6}, Row{"/FOLDER.CRT", 6},
                           Row{"/MISSING.CRT", 41}}) {
        SACertInstallationResults r;
        EXPECT_FALSE(senc().installCertificate((dir + row.file).toStdWString(), r)) << row.file;
        EXPECT_EQ(r.result, row.expected) << row.file;
    }
    for (const Row& row : {Row{"/plain/PERMIT.TXT", 11}, Row{"/big/PERMIT.TXT", 11}, Row{"/zero/PERMIT.TXT", 11},
                           Row{"/missing/PERMIT.TXT", 35}}) {
        PermitInstallationResults r;
        EXPECT_FALSE(senc().installPermits((dir + row.file).toStdWString(), r)) << row.file;
        EXPECT_EQ(r.result, row.expected) << row.file;
        EXPECT_TRUE(r.permits.empty()) << row.file;
    }

    // The centre files the engine's texts for them.
    QTemporaryDir logbookDir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(logbookDir.filePath("db"));
    // The log book is connected only now, after the direct engine calls, so the records compared
    // below come from the two installations made through the model.
    modules.App()->setLogBook(logbook);
    SencWidgetModel model;
    EXPECT_FALSE(model.installCertificate(dir + "/ZERO.CRT"));
    model.installPermit(dir + "/big/PERMIT.TXT");
    EXPECT_EQ(installationRecords(*logbook),
              (std::multiset<QStringList>{
                  {"An error occurred while installing SA certificate. SSE 07 - Format of SA Digital Certificate "
                   "(X509) file is incorrect. A valid certificate can be obtained from the IHO website or your "
                   "data supplier."},
                  {"An error occurred while installing permits. SSE 12 - Cell permit format is incorrect. "
                   "Contact your data supplier and obtain a new permit file."}}));
    // The application would otherwise keep the log book alive beyond this test body, while the
    // directory that holds its database is removed at the end of it.
    modules.App()->setLogBook({});
}

// The :DATE of a permit file's header must name a real date and time, or the file has no
// header.
TEST_F(SencWidgetModelTest, APermitHeaderWithoutARealDateIsNoHeader)
{
    const QByteArray permit = "VL30000120300101" "0123456789ABCDEF0123456789abcdef00FF00FF00FF00FF" ",0,3,PR,first\n";
    struct Row {
        const char* date;
        bool installs;
    };
    int n = 0;
    // The accepted dates include the last minute of a year and 29 February of the leap year 2024.
    // The refused ones break one rule at a time: 29 February 2025, month 13, day 0, hour 24 and
    // minute 60, and finally a date of zeros.
    for (const Row& row : {Row{"20250101 10:00", true}, Row{"20241231 23:59", true}, Row{"20240229 00:00", true},
                           Row{"20250229 10:00", false}, Row{"20251301 10:00", false}, Row{"20250100 10:00", false},
                           Row{"20250101 24:00", false}, Row{"20250101 10:60", false}, Row{"00000000 00:00", false}}) {
        // Each row gets a directory of its own, D0, D1 and so on, while the file keeps the name
        // PERMIT.TXT. The permit line is the same throughout, so the header date alone decides
        // between 34 and 11.
        const QString file = media + "/D" + QString::number(n++) + "/PERMIT.TXT";
        writeFile(file, ":DATE " + QByteArray(row.date) + "\n:VERSION 2\n:ENC\n" + permit);
        PermitInstallationResults r;
        EXPECT_EQ(senc().installPermits(file.toStdWString(), r), row.installs) << row.date;
        EXPECT_EQ(r.result, row.installs ? 34 : 11) << row.date;
    }
}

// A certificate is trusted only when its own key verifies its signature; which one is the
// IHO's the engine knows by its fingerprint, and goes by the subject only without one.
TEST_F(SencWidgetModelTest, CertificatesMustVerifyAndTheIhoIsKnownByItsFingerprint)
{
    const QString dir = media + "/STICK";
    QDir().mkpath(dir);
    const auto makeCertificate = [&dir](const QString& file, const QString& subject) {
        return run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/" + file + ".key",
                               "-outform", "DER", "-out", dir + "/" + file, "-days", "30", "-subj", subject},
                   dir);
    };
    ASSERT_TRUE(makeCertificate("IHO.CRT", "/O=IHO/CN=IHO"));
    ASSERT_TRUE(makeCertificate("OTHER.CRT", "/O=ACME/CN=Acme SA"));
    QFile good(dir + "/IHO.CRT");
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    QByteArray tampered = good.readAll();
    // The signature is the last field of the DER form: one bit of it changed.
    tampered[tampered.size() - 1] = static_cast<char>(tampered.at(tampered.size() - 1) ^ 0x01);
    writeFile(dir + "/TAMPERED.CRT", tampered);
    // Signed by another key: not self-signed.
    ASSERT_TRUE(run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
                                "-days", "30", "-subj", "/CN=Some CA"},
                    dir));
    ASSERT_TRUE(run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "leaf.key", "-out", "leaf.csr", "-subj",
                                "/O=IHO/CN=IHO"},
                    dir));
    // The subject is that of the IHO but the signature comes from ca.key, so the certificate's own
    // key cannot verify it. The name alone must not make it acceptable.
    ASSERT_TRUE(run("openssl", {"x509", "-req", "-in", "leaf.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                                "-days", "30", "-out", "ISSUED.CRT"},
                    dir));

    QTemporaryDir logbookDir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(logbookDir.filePath("db"));
    modules.App()->setLogBook(logbook);
    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });
    for (const char* file : {"/TAMPERED.CRT", "/ISSUED.CRT"}) {
        SACertInstallationResults r;
        EXPECT_FALSE(senc().installCertificate((dir + file).toStdWString(), r)) << file;
        EXPECT_EQ(r.result, 5) << file;
        // Still described, so that the page can show what it is.
        EXPECT_FALSE(model.getCertificateInfo(dir + file).value("name").toString().isEmpty()) << file;
        EXPECT_FALSE(model.installCertificate(dir + file)) << file;
        EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).") << file;
    }
    const QStringList invalid{"An error occurred while installing SA certificate. SSE 06 - SA Digital Certificate "
                              "(X509) is invalid. The SA may have issued a new public key. A new SA public key can be "
                              "obtained from the IHO website or your data supplier."};
    // The direct engine calls in the loop leave no records, so the two entries belong to the two
    // attempts made through the model. They are equal, which is why they have to be counted in a
    // multiset.
    EXPECT_EQ(installationRecords(*logbook), (std::multiset<QStringList>{invalid, invalid}));
    std::vector<SACertificate> installed;
    ASSERT_TRUE(senc().getCertificates(installed));
    EXPECT_TRUE(installed.empty());
    modules.App()->setLogBook({});

    // Without a configured fingerprint the subject decides, and the engine says so.
    SACertificate read;
    ASSERT_TRUE(senc().getCertificateInfo((dir + "/IHO.CRT").toStdWString(), read));
    EXPECT_TRUE(read.isIHO);
    EXPECT_FALSE(modules.calls("SencManager: " + (dir + "/IHO.CRT").toStdString() + ": no IHO fingerprint").empty());
    // With one, only the certificate of that fingerprint is the IHO's, whatever its subject.
    SACertificate other;
    ASSERT_TRUE(senc().getCertificateInfo((dir + "/OTHER.CRT").toStdWString(), other));
    EXPECT_FALSE(other.isIHO);
    // The hexadecimal form of a value the engine returned for OTHER.CRT now serves as the only
    // configured fingerprint. This swaps the roles: OTHER.CRT becomes the IHO's in spite of its
    // ACME subject, and IHO.CRT loses the status its subject gave it.
    senc().setIhoFingerprints({other.engineBytes2.toHex()});
    ASSERT_TRUE(senc().getCertificateInfo((dir + "/OTHER.CRT").toStdWString(), other));
    EXPECT_TRUE(other.isIHO);
    ASSERT_TRUE(senc().getCertificateInfo((dir + "/IHO.CRT").toStdWString(), read));
    EXPECT_FALSE(read.isIHO);
    EXPECT_FALSE(model.getCertificateInfo(dir + "/IHO.CRT").value("isIHO").toBool());
    // The texts follow the swapped roles: IHO.CRT now installs with warnings and OTHER.CRT as a
    // plain success.
    EXPECT_TRUE(model.installCertificate(dir + "/IHO.CRT"));
    EXPECT_EQ(infos.last(), "The installation passed with warnings (see installation log).");
    EXPECT_TRUE(model.installCertificate(dir + "/OTHER.CRT"));
    EXPECT_EQ(infos.last(), "The installation was successful.");
    senc().setIhoFingerprints({});
}

TEST_F(SencWidgetModelTest, PermitFilesInstallTheirGoodLines)
{
    const QString dir = media + "/STICK";
    const QByteArray header = ":DATE 20250101 10:00\n:VERSION 2\n:ENC\n";
    const QByteArray keys = "0123456789ABCDEF0123456789abcdef00FF00FF00FF00FF";
    // Two good lines come first, the second already expired in 2020. The next four are faulty in
    // one way each: a date one digit short, a G as the last of the 48 key digits, month 13 with
    // day 32, and missing trailing fields. The :ECS line ends the ENC section, so VL800001 behind
    // it must not appear, even as an error.
    writeFile(dir + "/PERMIT.TXT", header + "VL30000120300101" + keys + ",0,3,PR,first\n" + "VL40000120200101" + keys +
                                       ",0,1,PR,already expired\n" + "VL4000012030010" + keys + ",0,1,PR,short\n" +
                                       "VL50000120300101" + keys.left(47) + "G,0,1,PR,not hex\n" +
                                       "VL60000120241332" + keys + ",0,1,PR,no such date\n" + "VL70000120300101" + keys +
                                       ",0,1\n" + ":ECS\n" + "VL80000120300101" + keys + ",0,1,PR,after ECS\n");
    writeFile(dir + "/NOHEADER/PERMIT.TXT", "VL30000120300101" + keys + ",0,3,PR,first\n");

    SencWidgetModel model;
    QStringList infos;
    QObject::connect(&model, &SencWidgetModel::showInfo, &model, [&infos](const QString& text) { infos << text; });

    PermitInstallationResults r;
    ASSERT_TRUE(senc().installPermits((dir + "/PERMIT.TXT").toStdWString(), r));
    // The file as a whole answers 34 although four of its six lines are refused; the outcome of a
    // line stands beside its permit.
    EXPECT_EQ(r.result, 34);
    // A permit is valid through its whole last day in UTC. For 20300101 that is midnight of 2
    // January less one millisecond, 23:59:59.999 on the first.
    const int64_t endOf2030 = QDateTime(QDate(2030, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1;
    const int64_t endOf2020 = QDateTime(QDate(2020, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1;
    // In the order of the file. VL400001 occurs twice, once for the expired line, which still
    // installs, and once for the line with the short date, whose cell name could still be read.
    const std::vector<std::pair<std::wstring, InstallationResult>> expected{
        {L"VL300001", 34}, {L"VL400001", 34}, {L"VL400001", 11}, {L"VL500001", 11}, {L"VL600001", 11}, {L"VL700001", 11}};
    ASSERT_EQ(r.permits.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.permits[i].first.cell, expected[i].first) << i;
        EXPECT_EQ(r.permits[i].second, expected[i].second) << i;
    }
    std::vector<Permit> installed;
    ASSERT_TRUE(senc().getPermits(installed));
    // The refused second line for VL400001 did not disturb the permit that the good one installed,
    // and being expired does not keep a permit out of the store.
    EXPECT_EQ(installed, (std::vector<Permit>{{L"VL300001", L"PR", endOf2030}, {L"VL400001", L"PR", endOf2020}}));

    // Installing the same file again replaces, and does not add.
    model.installPermit(dir + "/PERMIT.TXT");
    ASSERT_TRUE(senc().getPermits(installed));
    EXPECT_EQ(installed.size(), 2u);
    // For the same file where the engine answered 34 overall, the page speaks of errors, so the
    // model takes the refused lines into account.
    EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).");

    // r still holds the six entries of the earlier call, so the empty list checked below also
    // shows that the engine clears the result before filling it.
    ASSERT_FALSE(senc().installPermits((dir + "/NOHEADER/PERMIT.TXT").toStdWString(), r));
    EXPECT_EQ(r.result, 11);
    EXPECT_TRUE(r.permits.empty());

    // From inside an archive, and from one that is broken.
    const QString src = root.path() + "/src";
    writeFile(src + "/X/PERMIT.TXT", header + "VL90000120300101" + keys + ",0,3,PR2,zip\n");
    ASSERT_TRUE(run("python3",
                    {"-c", "import zipfile,sys\nwith zipfile.ZipFile(sys.argv[1],'w') as z: z.write('X/PERMIT.TXT')\n",
                     dir + "/keys.zip"},
                    src));
    ASSERT_TRUE(senc().installPermits((dir + "/keys.zip/X/PERMIT.TXT").toStdWString(), r));
    ASSERT_EQ(r.permits.size(), 1u);
    EXPECT_EQ(r.permits[0].first.source, L"PR2");
    // The content begins with the letters PK like a real zip file but has no archive structure
    // behind them. Such an archive gets its own result, 36, apart from the 35 of a missing file
    // and the 11 of a bad format.
    writeFile(dir + "/broken.zip", "PK not really");
    ASSERT_FALSE(senc().installPermits((dir + "/broken.zip/X/PERMIT.TXT").toStdWString(), r));
    EXPECT_EQ(r.result, 36);

    // A name that is not valid UTF-8: under a UTF-8 locale it cannot be named back to the
    // engine and fails; under a byte-preserving one it installs its own permit. Either way
    // nothing else is read or changed.
    const QByteArray odd = QFile::encodeName(dir) + "/\xff\xfePERMIT.TXT";
    {
        // The inner block closes the file, so the permit is completely written before the model is
        // asked to install it.
        QFile file(QFile::decodeName(odd));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(header + "VLA0000120300101" + keys + ",0,3,PR,odd\n");
    }
    ASSERT_TRUE(senc().getPermits(installed));
    const size_t before = installed.size();
    model.installPermit(QFile::decodeName(odd));
    ASSERT_TRUE(senc().getPermits(installed));
    // Whether the decoded name leads to an existing file selects the expectation, rather than a
    // check of the locale: one more permit, listed last, or an unchanged count together with the
    // error text.
    if (QFile::exists(QFile::decodeName(odd))) {
        ASSERT_EQ(installed.size(), before + 1);
        EXPECT_EQ(installed.back().cell, L"VLA00001");
    } else {
        EXPECT_EQ(installed.size(), before);
        EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).");
    }
}

} // namespace
