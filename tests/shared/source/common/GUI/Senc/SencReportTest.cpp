#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "TestMedia.h"
#include "TestUtils.h"
#include "utils/ecsUtils.h"
#include "ToolOutput.h"
#include "app/App.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"

using velmora::ecs::App;
using velmora::ecs::gui::SencWidgetModel;

namespace {

// In milliseconds; the exact moment is 06:13:20 UTC. File names are built from it in local time.
constexpr int64_t kReportTime = 1718000000000; // 10 June 2024

using ecs_test::toolOutput;

// The dataset and cell names the chart engine holds, apart from the pre-installed datasets.
struct Names {
    // cells holds only the cells of the datasets in the first list; those of pre-installed
    // datasets are left out.
    QStringList datasets, cells, preinstalled;
};

// Everything is built anew for each test, so a failure set up in the engine or an engine taken
// away does not reach the next one.
class SencReportTest : public ::testing::Test {
protected:
    SencReportTest()
    {
        velmora::logger::LOG::setLogger(logger);
        // Without a fixed clock the report's time, and with it the PDF's name, would differ from
        // run to run.
        senc().setClock([] { return kReportTime; });
    }
    // Takes the logger out of the global slot before the member that holds it is destroyed.
    ~SencReportTest() override { velmora::logger::LOG::setLogger({}); }

    // Reaches the engine through the fixture's modules and not through App, so it does not depend
    // on what App currently holds.
    platform::SencManagerStandIn& senc() { return *modules.sdk->sdkManager()->sencManager(); }

    Names names()
    {
        Names n;
        std::vector<std::shared_ptr<IChartDataSet>> datasets;
        senc().getDatasets(datasets);
        for (const auto& dataset : datasets) {
            QString name;
            dataset->getName(name);
            // Pre-installed datasets are noted by name and then skipped, because the report is
            // expected not to mention them.
            if (App::getPreinstalledDatasets().contains(name)) {
                n.preinstalled << name;
                continue;
            }
            n.datasets << name;
            std::vector<std::shared_ptr<IChartCell>> cells;
            dataset->getCells({}, cells);
            for (const auto& cell : cells) {
                QString cellName;
                cell->getName(cellName);
                n.cells << cellName;
            }
        }
        return n;
    }

    // Asks for a report and waits for its end; answers what reportReceived said.
    bool requested(SencWidgetModel& model, bool full)
    {
        // Listening starts before the click, so the answer cannot be missed however quickly it
        // comes.
        QSignalSpy received(&model, &SencWidgetModel::reportReceived);
        model.btnReportClicked(full);
        // The flag has to be up as soon as the click returns, since that is what turns away a
        // second click.
        EXPECT_TRUE(model.isReportLoading());
        EXPECT_TRUE(ecs_test::waitUntil([&] { return received.count() > 0; }));
        EXPECT_FALSE(model.isReportLoading());
        // A request that never answers also counts as failed, in addition to the failed wait
        // above.
        return !received.isEmpty() && received.first().first().toBool();
    }
    // Reads the message straight after the call, without running the event loop, so it relies on
    // the export being finished on return. Only the last text counts, and an empty string means
    // that nothing was shown.
    QString exported(SencWidgetModel& model, const QString& path)
    {
        QSignalSpy shown(&model, &SencWidgetModel::showInfo);
        model.exportReport(path);
        return shown.isEmpty() ? QString() : shown.last().first().toString();
    }

    // Declared before the modules, so it is created before them and destroyed after them.
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
    QTemporaryDir dir;
};

TEST_F(SencReportTest, ShortThenFullReportAndClicksWhileLoadingStartNothing)
{
    SencWidgetModel model;
    QSignalSpy received(&model, &SencWidgetModel::reportReceived);
    model.btnReportClicked(false);
    // No events are processed between the two clicks, so the first request still counts as loading
    // and this one is dropped.
    model.btnReportClicked(true);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return received.count() > 0; }));
    // The condition never holds: this simply runs the event loop for 50 ms, to give an unwanted
    // second answer time to arrive.
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(received.count(), 1);
    EXPECT_EQ(modules.calls("SencManager::getChartReport").size(), 1u);
    EXPECT_FALSE(model.isReportFull());
    EXPECT_EQ(model.report().time, kReportTime);
    EXPECT_TRUE(requested(model, true));
    EXPECT_TRUE(model.isReportFull());
    // The engine's argument is the reverse of the model's: the short report, asked for with false,
    // is logged as 1, and the full one as 0.
    EXPECT_EQ(modules.calls("SencManager::getChartReport"),
              (std::vector<std::string>{"SencManager::getChartReport(1)", "SencManager::getChartReport(0)"}));
}

TEST_F(SencReportTest, TheStyleGoesRightAfterTheFirstHtmlTag)
{
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, true));
    const QString html = model.getReportHtml();
    const QString original = QString::fromStdWString(model.report().html);
    // Makes sure the report starts the way the next checks assume.
    ASSERT_TRUE(original.startsWith("<html><head>"));
    // The style arrives in a head element of its own, placed between the html tag and the report's
    // own head, which follows unchanged.
    EXPECT_TRUE(html.startsWith("<html><head><style type=\"text/css\">::-webkit-scrollbar {width: 24px;}"));
    EXPECT_TRUE(html.contains("border-radius: 0px;}</style></head><head>"));
    // The text may grow by exactly the inserted part: 44 characters of tags plus the three style
    // rules. Anything lost from the report or inserted twice would change the difference.
    EXPECT_EQ(html.size() - original.size(), QString("<head><style type=\"text/css\"></style></head>").size() +
                                                  QString("::-webkit-scrollbar {width: 24px;}").size() +
                                                  QString("::-webkit-scrollbar-track {-webkit-box-shadow: inset 0 0 6px "
                                                          "rgba(0,0,0,0.3);border-radius: 0px;background-color: #F8F8F8;}")
                                                      .size() +
                                                  QString("::-webkit-scrollbar-thumb {height: 24px;background-color: "
                                                          "#0A4649;border-radius: 0px;}")
                                                      .size());
}

TEST_F(SencReportTest, AFailedReportKeepsTheLastAndNoEngineReportsNothing)
{
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, false));
    // A copy, to compare with after the failed request.
    const std::wstring kept = model.report().html;
    senc().failNext("getChartReport");
    // A failed request still sends reportReceived, with false; requested() would otherwise report
    // a timeout.
    EXPECT_FALSE(requested(model, true));
    EXPECT_EQ(model.report().html, kept);
    // Describes the report that was kept, not the one last asked for.
    EXPECT_FALSE(model.isReportFull());

    App::GetInstance()->setSdkManager({});
    QSignalSpy received(&model, &SencWidgetModel::reportReceived);
    model.btnReportClicked(true);
    // Waits on the flag and not on the signal, because without an engine the request ends
    // silently. requested() cannot be used here for the same reason.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model.isReportLoading(); }));
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(received.count(), 0);
}

// On a stick of the test media: a report is written only onto a medium mounted now.
TEST_F(SencReportTest, MediaPdfIsA4NamedByTheReportTimeAndHoldsEveryNameButThePreinstalled)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
    }
    ecs_test::PluggedStick stick("report");
    ASSERT_TRUE(stick.mounted());
    const QDir medium(stick.path());
    SencWidgetModel model;
    const Names n = names();
    // With no names to look for, the loops below would pass without checking anything.
    ASSERT_FALSE(n.datasets.isEmpty());
    for (bool full : {false, true}) {
        ASSERT_TRUE(requested(model, full));
        // The name carries hour, minute, day, month and two-digit year. In UTC the fixed time
        // gives senc_report_06_13_10_06_24_short.pdf.
        const QString name = "senc_report_" +
                             QDateTime::fromMSecsSinceEpoch(kReportTime).toString("hh_mm_dd_MM_yy") +
                             (full ? "_full" : "_short") + ".pdf";
        EXPECT_EQ(exported(model, stick.path()), "Export completed.");
        const QString pdf = medium.filePath(name);
        ASSERT_TRUE(QFile::exists(pdf)) << name.toStdString();
        EXPECT_TRUE(toolOutput("pdfinfo", {pdf}).contains(QRegularExpression("Page size:\\s+595 x 842 pts \\(A4\\)")));
        const QString text = toolOutput("pdftotext", {pdf, "-"});
        for (const QString& dataset : n.datasets) {
            EXPECT_TRUE(text.contains(dataset)) << dataset.toStdString();
        }
        // Cell names are looked for only in the full report.
        if (full) {
            for (const QString& cell : n.cells) {
                EXPECT_TRUE(text.contains(cell)) << cell.toStdString();
            }
        }
        for (const QString& preinstalled : n.preinstalled) {
            // The line break makes this match a name only where it ends a line, so a longer name
            // that begins with the same letters does not count.
            EXPECT_FALSE(text.contains(preinstalled + "\n")) << preinstalled.toStdString();
        }
        // Saved again: the same name, the file replaced, nothing else left beside it.
        EXPECT_EQ(exported(model, stick.path()), "Export completed.");
    }
    // Four exports leave two files, one short and one full. Hidden files count too, so a forgotten
    // temporary file would be noticed.
    EXPECT_EQ(QDir(stick.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    if (!qEnvironmentVariableIsEmpty("ECS_SCREENSHOT_DIR")) {
        // Draws the first page of the full report as a picture for viewing; nothing is checked
        // here.
        toolOutput("pdftoppm", {"-r", "50", "-png", "-singlefile", QDir(stick.path()).entryList({"*full.pdf"}).isEmpty()
                                                                   ? QString()
                                                                   : medium.filePath(QDir(stick.path()).entryList({"*full.pdf"}).first()),
                         qEnvironmentVariable("ECS_SCREENSHOT_DIR") + "/senc_report_full"});
    }
}

TEST_F(SencReportTest, NoMediumOrAnUnwritablePlaceFails)
{
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, false));
    // An empty path stands for no medium chosen. The directory in the next line was never created,
    // and both cases end in the same message.
    EXPECT_EQ(exported(model, QString()), "Export failed.");
    EXPECT_EQ(exported(model, dir.filePath("missing")), "Export failed.");
}

TEST_F(SencReportTest, TranslatedWordsNameTheFile)
{
    // A translation of the two words, made with lrelease from a small source.
    const QString ts = dir.filePath("words.ts");
    QFile source(ts);
    ASSERT_TRUE(source.open(QIODevice::WriteOnly));
    // The context has to be the full class name with its namespaces, because tr() looks texts up
    // under that name. With any other context the words would stay English.
    source.write(R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="de">
<context><name>velmora::ecs::gui::SencWidgetModel</name>
<message><source>full</source><translation>vollst</translation></message>
<message><source>short</source><translation>kurz</translation></message>
</context></TS>)");
    // Closed first, so that the whole text is on disk when lrelease reads it.
    source.close();
    const QString qm = dir.filePath("words.qm");
    toolOutput("lrelease", {ts, "-qm", qm});
    QTranslator translator;
    // Also catches a failed lrelease run, since there would be no file to load.
    ASSERT_TRUE(translator.load(qm));
    QCoreApplication::installTranslator(&translator);
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, false));
    // Only the end of the path is compared, so the directory does not need to exist.
    EXPECT_TRUE(model.reportFileName("/m").endsWith("_kurz.pdf")) << model.reportFileName("/m").toStdString();
    ASSERT_TRUE(requested(model, true));
    EXPECT_TRUE(model.reportFileName("/m").endsWith("_vollst.pdf"));
    // Later tests expect the untranslated words in file names.
    QCoreApplication::removeTranslator(&translator);
}

// Requests run on the pool while the GUI thread reads the kept report, as the page does
// (run under ThreadSanitizer too).
TEST_F(SencReportTest, ARequestWhileThePageReadsTheLastReport)
{
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, true));
    int received = 0;
    // The model is also the context object, so the counter is changed on the model's own thread
    // and needs no lock.
    QObject::connect(&model, &SencWidgetModel::reportReceived, &model, [&] { ++received; });
    int asked = 0;
    for (int round = 0; round < 20; ++round) {
        // Clicks during loading are dropped, so only a click made while idle is counted as asked.
        // Even rounds ask for the full report and odd rounds for the short one.
        if (!model.isReportLoading()) {
            model.btnReportClicked(round % 2 == 0);
            ++asked;
        }
        // These reads may overlap with a running request, which is the point of the loop. The last
        // report has to stay readable throughout; two of the results are ignored on purpose.
        EXPECT_FALSE(model.getReportHtml().isEmpty());
        model.isReportFull();
        model.reportFileName(dir.path());
        // Lets finished requests deliver their answer, so that later rounds can start new ones.
        QCoreApplication::processEvents();
    }
    // Each accepted click must bring exactly one answer, neither lost nor doubled.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return received == asked && !model.isReportLoading(); }));
    EXPECT_TRUE(model.getReportHtml().contains("ENC Update Status Report"));
}

// A stick offered for the report and pulled out before it is saved: the export fails, and
// nothing lands in the stick's bare mount directory.
TEST_F(SencReportTest, MediaExportOntoAStickPulledOutSinceTheQueryFails)
{
    if (!ecs_test::haveTestMedia()) {
        GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
    }
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    // Shows that the stick really was on offer before it is pulled, so the later failure is due to
    // the removal.
    ASSERT_TRUE(velmora::ecs::ecsUtils::getAvaliableFlashes().contains(stick.path()));
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, false));
    ASSERT_TRUE(stick.pull());
    EXPECT_EQ(exported(model, stick.path()), "Export failed.");
    EXPECT_EQ(stick.leftBehind(), QStringList());
}

// On mounted test media (tests/support/with-test-media.sh).
TEST_F(SencReportTest, MediaReadOnlyMediumKeepsTheOlderFileByteForByte)
{
    const QString media = qEnvironmentVariable("ECS_TEST_MEDIA");
    if (media.isEmpty()) {
        GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
    }
    SencWidgetModel model;
    ASSERT_TRUE(requested(model, false));
    const QString readonly = media + "/readonly";
    // The model supplies the name, so the older file sits exactly where the export would write.
    const QString older = model.reportFileName(readonly);
    // The medium was written before it became read-only.
    toolOutput("mount", {"-o", "remount,rw", readonly});
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("an older report");
    file.close();
    toolOutput("mount", {"-o", "remount,ro", readonly});
    EXPECT_EQ(exported(model, readonly), "Export failed.");
    // An export that opened the target for writing before finding out that it cannot write would
    // show up here as an empty or changed file.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "an older report");
    // The failure leaves the model usable: the same report can then be saved elsewhere without a
    // new request.
    EXPECT_EQ(exported(model, media + "/stick"), "Export completed.");
}

} // namespace
