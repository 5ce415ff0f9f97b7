#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QtWebEngine/qtwebengineglobal.h>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Senc/JournalTable.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::JournalTable;
using velmora::ecs::gui::LogbookModel;
using velmora::ecs::gui::MessagesModel;
using velmora::ecs::gui::SencWidgetModel;

namespace {

// A plain pointer, because the application must be built after QApplication exists and deleted
// before main() returns. A static object would live past both limits.
ecs_test::StartedApplication* g_sencExportPagesApp = nullptr;
// Shared with App through setLogBook(). The tests keep this handle to seed records behind the
// pages' back.
std::shared_ptr<platform::LogbookStandIn> g_sencExportPagesLogbook;

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

QQuickWindow* window()
{
    return gui()->getQuickWindow(0);
}

// Returns null both when no context property has that name and when the object is of another type,
// so callers assert on the result before using it.
template <class T>
T* published(const char* name)
{
    return qobject_cast<T*>(gui()->engine()->rootContext()->contextProperty(name).value<QObject*>());
}

using ecs_test::collectQuickItems;

// Walks the item tree anew on each call, so the list holds just what exists at that moment, hidden
// items included.
QList<QQuickItem*> items(const QString& name)
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), name, found);
    return found;
}

// Takes the first match whether it is visible or not. Null means that no such item exists at all,
// which is how a test tells a page that was removed from one that is merely hidden.
QQuickItem* item(const QString& name)
{
    const QList<QQuickItem*> found = items(name);
    return found.isEmpty() ? nullptr : found.first();
}

// A missing item is not shown: a wait for it must not pass at once.
bool shown(const QQuickItem* it)
{
    if (it == nullptr) {
        return false;
    }
    // One hidden ancestor is enough to count as not shown. Opacity, size and position are not
    // looked at.
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible()) {
            return false;
        }
    }
    return true;
}

// Prefers a visible item over a hidden one of the same name. The name sencUsbExport, for example,
// is clicked in both mode 4 and mode 5, and the first match need not be the one on show.
QQuickItem* shownItem(const QString& name)
{
    for (QQuickItem* it : items(name)) {
        if (shown(it)) {
            return it;
        }
    }
    return nullptr;
}

// Clicks the item once it is clickable: the logbook window disables its controls while a page's
// refresh runs, which its showing starts.
void clickWhenClickable(const std::function<QQuickItem*()>& find, const QString& name)
{
    // A fatal assertion leaves only this helper. The calling test carries on, so a missed click
    // also shows up in the test's next wait.
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), find)) << name.toStdString();
}

void click(const QString& name)
{
    // Hands over a lookup and not an item, so that a button which appears only during the wait can
    // still be found.
    clickWhenClickable([&] { return shownItem(name); }, name);
}

// The dialog's own button of that name, once the dialog is shown.
QQuickItem* dialogButton(const QString& name)
{
    QList<QQuickItem*> found;
    // The search starts at the dialog and not at the window, so an applyButton elsewhere cannot be
    // picked by mistake.
    collectQuickItems(shownItem("mediaSelectDialog"), name, found);
    return found.isEmpty() ? nullptr : found.first();
}

// The values used here are 0 for the opening view, 4 for the journal and 5 for the report. A
// missing root gives -1, since a plain 0 would let a wait for the opening view pass before the
// widget exists.
int mode()
{
    QQuickItem* root = item("sencWidgetRoot");
    return root != nullptr ? root->property("mode").toInt() : -1;
}

void screenshot(const char* name)
{
    // Without the variable this does nothing, so ordinary runs pay neither the delay nor the grab.
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty()) {
        return;
    }
    // The web view draws in its own time: a few frames let it catch up.
    ecs_test::waitUntil([] { return false; }, 700);
    int frames = 0;
    // Connected before update() is called, so the frame that call brings about is counted.
    auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    window()->update();
    ecs_test::waitUntil([&] { return frames >= 1; }, 2000);
    // The lambda holds a reference to the local counter, so the connection must end before this
    // function does.
    QObject::disconnect(connection);
    QDir().mkpath(directory);
    EXPECT_TRUE(window()->grabWindow().save(directory + "/" + name + ".png")) << name;
}

void showBasement(const char* page)
{
    QObject* basement = item("basement");
    ASSERT_NE(basement, nullptr);
    // A function written in QML with untyped parameters takes QVariant arguments, so the page name
    // and the flag are both wrapped. With other argument types the call would not find the
    // function.
    QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QVariant(page)), Q_ARG(QVariant, QVariant(true)));
    QMetaObject::invokeMethod(basement, "maximize");
}

// Sets only the time, in milliseconds since the epoch, and the JSON text; the other fields keep
// their defaults.
LogRecordEncInstall installRecord(const QDateTime& time, const std::string& text)
{
    LogRecordEncInstall r;
    r.time = static_cast<uint64_t>(time.toMSecsSinceEpoch());
    r.text = text;
    return r;
}

// Starting the application once per suite makes tests share the window, the models and the
// logbook. A new test must therefore bring the page to a known state itself and must not count on
// an empty logbook.
class SencExportPagesTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        // Installed before the application starts, so that warnings from loading the QML pass
        // through it as well.
        ecs_test::QmlWarnings::install();
        g_sencExportPagesApp = new ecs_test::StartedApplication;
        // Under tests/support/with-test-media.sh the mounted test media stand for the sticks.
        if (!qEnvironmentVariableIsEmpty("ECS_TEST_MEDIA")) {
            // Points to the directory that holds the media directory: /a/media gives /a. It is set
            // before start(), so the application has it from the beginning.
            qputenv("ECS_SYSTEM_ROOT", QFileInfo(qEnvironmentVariable("ECS_TEST_MEDIA")).path().toUtf8());
        }
        g_sencExportPagesApp->start();
        g_sencExportPagesLogbook = std::make_shared<platform::LogbookStandIn>(g_sencExportPagesApp->root.path() + "/logbook");
        App::GetInstance()->setLogBook(g_sencExportPagesLogbook);
        // Stands in for the object the pages know by this name, with the master role switched on.
        // The GUI is its parent and deletes it.
        auto* masterSlave = new QQmlPropertyMap(gui());
        masterSlave->insert("isMaster", true);
        gui()->engine()->rootContext()->setContextProperty("MasterSlaveHandler", masterSlave);
    }
    static void TearDownTestSuite()
    {
        // App lets go of the logbook before it is deleted, and the suite's own handle is dropped
        // last.
        App::GetInstance()->setLogBook({});
        delete g_sencExportPagesApp;
        g_sencExportPagesApp = nullptr;
        g_sencExportPagesLogbook.reset();
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        ASSERT_NE(window(), nullptr);
        // Throws away what was collected before this test, so that TearDown() judges only the
        // test's own warnings.
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
    // Brings the widget to its opening view whatever an earlier test left behind: mode 0, and no
    // message still showing from an earlier export.
    static void openCentre()
    {
        showBasement("SencWidget");
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("sencWidgetRoot")); }));
        item("sencWidgetRoot")->setProperty("mode", 0);
        QMetaObject::invokeMethod(item("sencInfoLine"), "hide");
        ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 0 && shown(item("sencCollectionBar")); }));
    }
};

TEST_F(SencExportPagesTest, JournalGroupsTheLinesOfARecordUnderItsDateAndReportsAFailedExport)
{
    const QDate today = QDate::currentDate();
    const QDateTime first(QDate(today.year(), 1, 1), QTime(0, 0, 30));
    // One minute back, so the record is already in the past when the journal reads it.
    const QDateTime second = QDateTime::currentDateTime().addSecs(-60);
    g_sencExportPagesLogbook->seed(installRecord(first, R"({"results":["Dataset VL_SOUND installed","Cell VL300001 installed"]})"));
    g_sencExportPagesLogbook->seed(installRecord(second, R"({"results":["Permits installed","Cell VL400001: permit valid","Certificate IHO installed"]})"));
    auto* journal = published<JournalTable>("JournalModel");
    ASSERT_NE(journal, nullptr);
    openCentre();
    click("sencLogbookMode");
    ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 4 && shown(item("InstallResultPage")); }));
    // One row per result line, not per record: 2 lines in the first and 3 in the second give 5.
    // The exact count holds only while no earlier test has seeded installation records into the
    // shared logbook.
    ASSERT_TRUE(ecs_test::waitUntil([journal] { return !journal->isBusy() && journal->rowCount() == 5; }));
    // The two records have different dates, so their rows fall under two headings.
    ASSERT_TRUE(ecs_test::waitUntil([] { return items("journalSection").size() == 2; }));
    EXPECT_TRUE(shown(item("sencUsbExport")));
    screenshot("senc_journal");

    // No medium is mounted here: the export asks for none and reports the failure.
    click("sencUsbExport");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("mediaSelectDialog") != nullptr; }));
    ASSERT_NE(dialogButton("applyButton"), nullptr);
    clickWhenClickable([] { return dialogButton("applyButton"); }, "applyButton");
    EXPECT_TRUE(ecs_test::waitUntil([] {
        return item("sencInfoLine")->property("text").toString() == "An error occurred while exporting.";
    }));
    // The dialog closes on apply even though the export then fails.
    EXPECT_EQ(shownItem("mediaSelectDialog"), nullptr);

    // While busy the export action opens no dialog.
    journal->setIsBusy(true);
    // Called directly, because the click helper waits for an enabled control and would not get
    // through while the model is busy.
    QMetaObject::invokeMethod(item("InstallResultPage"), "exportAction");
    // Lets anything the action may have queued run, so that a dialog opened late would be seen by
    // the next check.
    QCoreApplication::processEvents();
    EXPECT_EQ(shownItem("mediaSelectDialog"), nullptr);
    // The model belongs to the whole suite, so the flag is put back before the next click and the
    // next test.
    journal->setIsBusy(false);
    click("journalBack");
    EXPECT_TRUE(ecs_test::waitUntil([] { return mode() == 0; }));
}

TEST_F(SencExportPagesTest, ReportPageAsksForTheShortReportAndSwitchesKind)
{
    auto* senc = published<SencWidgetModel>("SencModel");
    ASSERT_NE(senc, nullptr);
    openCentre();
    click("sencReportMode");
    ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 5 && shown(item("ReportPage")); }));
    // Opening the page requests the report by itself; the test has not asked for one.
    ASSERT_TRUE(ecs_test::waitUntil([senc] { return !senc->isReportLoading(); }));
    // The button names the kind it switches to, not the kind on display: it reads Full while the
    // short report is shown, and Short once the full one has arrived.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("reportKind")->property("text").toString() == "Full"; }));
    EXPECT_FALSE(senc->isReportFull());
    // Both conditions are needed, because a view that has not begun to load also reports that it
    // is not loading. Rendering can be slow, hence the 15 seconds.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !item("reportView")->property("loading").toBool() &&
                                                 item("reportView")->property("loadProgress").toInt() == 100; }, 15000));
    EXPECT_TRUE(shown(item("sencUsbExport")));
    screenshot("senc_report");
    click("reportKind");
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("reportKind")->property("text").toString() == "Short"; }));
    EXPECT_TRUE(senc->isReportFull());
    click("reportBack");
    EXPECT_TRUE(ecs_test::waitUntil([] { return mode() == 0; }));
}

TEST_F(SencExportPagesTest, LogbookShareOpensTheExportPage)
{
    showBasement("Logbook");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("LogbookWidget")); }));
    click("LogbookShare");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("LogbookExportPage")); }));
    EXPECT_EQ(item("LogbookWidget")->property("state").toString(), "EXPORT");
    EXPECT_EQ(item("LogbookWidget")->property("titleText").toString(), "Export");
    // Seven tables and two output formats, all ticked when the page opens.
    for (const char* name : {"exportTable_track", "exportTable_alerts", "exportTable_events", "exportTable_settings",
                             "exportTable_enc", "exportTable_observations", "exportTable_sentences", "exportDb",
                             "exportText"}) {
        ASSERT_NE(item(name), nullptr) << name;
        EXPECT_TRUE(item(name)->property("checked").toBool()) << name;
    }
    screenshot("logbook_export");
    click("LogbookExport");
    EXPECT_TRUE(ecs_test::waitUntil([] { return shownItem("mediaSelectDialog") != nullptr; }));
    // Closed without applying, so this test exports nothing.
    QMetaObject::invokeMethod(shownItem("mediaSelectDialog"), "close");
    click("LogbookSettingsButton");
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("LogbookWidget")->property("state").toString() == "NORMAL"; }));
    // The page is gone from the item tree and not just hidden, which is why item() is used here
    // and not shownItem().
    EXPECT_EQ(item("LogbookExportPage"), nullptr);
}

// Accepts the dialog with its preset choice. The click that opens the dialog must come before this
// call.
void applyDialog()
{
    ASSERT_TRUE(ecs_test::waitUntil([] { return shownItem("mediaSelectDialog") != nullptr; }));
    ASSERT_NE(dialogButton("applyButton"), nullptr);
    clickWhenClickable([] { return dialogButton("applyButton"); }, "applyButton");
}

// As a navigator would: the journal, the report and the logbook exported onto the first
// medium the dialogs offer, a mounted stick.
TEST_F(SencExportPagesTest, MediaEveryExportLandsOnTheStick)
{
    const QString media = qEnvironmentVariable("ECS_TEST_MEDIA");
    if (media.isEmpty()) {
        GTEST_SKIP() << "needs the test media of tests/support/with-test-media.sh";
    }
    const QString stick = media + "/stick";
    // Seeded here too, so that the journal has a row when this test runs on its own.
    g_sencExportPagesLogbook->seed(installRecord(QDateTime::currentDateTime().addSecs(-30), R"({"results":["Dataset VL_SOUND installed"]})"));
    openCentre();
    click("sencLogbookMode");
    // Asks for at least one row and not an exact number, since records of earlier tests may be in
    // the journal as well.
    ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 4 && !published<JournalTable>("JournalModel")->isBusy() &&
                                                 published<JournalTable>("JournalModel")->rowCount() > 0; }));
    click("sencUsbExport");
    applyDialog();
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("sencInfoLine")->property("text").toString() == "Export was successful"; }));
    // One journal export writes two files, a table as CSV and a copy of the logbook. The exact
    // count needs a stick that holds no such files beforehand.
    EXPECT_EQ(QDir(stick).entryList({"enc_install_*.csv", "logbook_*.sqlite"}, QDir::Files).size(), 2);

    // The journal and the report announce their results on the same line. Their texts differ, so
    // the wait after the report export cannot be satisfied by the journal's message.
    QMetaObject::invokeMethod(item("sencInfoLine"), "hide");
    item("sencWidgetRoot")->setProperty("mode", 0);
    click("sencReportMode");
    auto* senc = published<SencWidgetModel>("SencModel");
    ASSERT_TRUE(ecs_test::waitUntil([senc] { return mode() == 5 && !senc->isReportLoading(); }));
    click("sencUsbExport");
    applyDialog();
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("sencInfoLine")->property("text").toString() == "Export completed."; }));
    // Short, because that is the kind the page asks for when it opens.
    const QStringList pdfs = QDir(stick).entryList({"senc_report_*_short.pdf"}, QDir::Files);
    ASSERT_EQ(pdfs.size(), 1);
    QProcess pdfinfo;
    pdfinfo.start("pdfinfo", {QDir(stick).filePath(pdfs.first())});
    ASSERT_TRUE(pdfinfo.waitForFinished(20000));
    // A4 is 210 x 297 mm. At 72 points to the inch of 25.4 mm that makes 595 x 842 points after
    // rounding.
    EXPECT_TRUE(QString::fromUtf8(pdfinfo.readAllStandardOutput()).contains("595 x 842 pts (A4)"));

    showBasement("Logbook");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("LogbookWidget")); }));
    // The widget may still be in its export state from before, and then the share button is not
    // needed to get there.
    if (item("LogbookWidget")->property("state").toString() != "EXPORT") {
        click("LogbookShare");
    }
    click("LogbookExport");
    applyDialog();
    // The export goes on after the dialog has closed, so the files are polled for. Once the time
    // is up, the names found are printed to show which are absent.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return QDir(stick + "/tarne_export").entryList(QDir::Files).size() == 9; }, 20000))
        << QDir(stick + "/tarne_export").entryList(QDir::Files).join(' ').toStdString();
    // The outcome on the message line, for 15 seconds; a full medium says so and keeps nothing.
    auto* messages = published<MessagesModel>("MessagesModel");
    ASSERT_NE(messages, nullptr);
    // Returns a copy, or an empty message when the list has none, so that it can be polled from
    // the start and stays valid while the list changes.
    auto lastMessage = [messages] {
        const auto& all = messages->timedMessages();
        return all.empty() ? MessagesModel::ShowingMessage{} : all.back();
    };
    ASSERT_TRUE(ecs_test::waitUntil([&] { return lastMessage().text == "Export completed successfully."; }));
    EXPECT_EQ(lastMessage().lifeSeconds, 15);
    // One transaction for all 3000 records, which spares a commit for each.
    g_sencExportPagesLogbook->seedInOneTransaction([] {
        // Each sentence is 68 characters long, so 3000 of them make about 204,000 bytes of text,
        // meant to be more than the tiny medium can take.
        for (int i = 0; i < 3000; ++i) {
            LogRecordRawSensorData raw;
            raw.time = static_cast<uint64_t>(QDateTime::currentMSecsSinceEpoch()) - 1000 - i;
            raw.content = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
            g_sencExportPagesLogbook->seed(raw);
        }
    });
    auto* logbookWindow = published<LogbookModel>("LogbookModel");
    // Calls the model directly, so that the target is the tiny medium and not the one the dialog
    // would preset. A true result means only that the export has started; its failure arrives
    // later as a message.
    ASSERT_TRUE(logbookWindow->processExport(media + "/tiny", {"sentences"}, true, true, false));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return lastMessage().text == "Export failed.\nThere is not enough free space."; }));
    EXPECT_EQ(lastMessage().lifeSeconds, 15);
    // Hidden files are listed too, so a partly written temporary file would also fail the check.
    // The list is empty as well if the directory was never created.
    EXPECT_TRUE(QDir(media + "/tiny/tarne_export").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace

int main(int argc, char** argv)
{
    // Qt requires both this attribute and the web engine's initialisation before the application
    // object is constructed. The report page's web view depends on them.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QtWebEngine::initialize();
    // Lives until RUN_ALL_TESTS() has returned, and so outlasts the suite's teardown, which
    // deletes the GUI.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
