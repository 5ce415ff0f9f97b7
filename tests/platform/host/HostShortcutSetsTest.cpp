/*
 * Takes a set of shortcuts through a full round on the running program: bind, export, restore,
 * import and use. Two sides take turns. The QML driver works the pages and logs a ready.for check
 * when it needs real input; the test process polls for that check and then has xdotool send the
 * key or click through the X server. Neither side gets on without the other, so an input step
 * added to one needs its counterpart. The run happens once for the suite, and the tests read its
 * recorded results and the exported file; without test media they are skipped.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include "DrivenHost.h"
#include "TestMedia.h"
#include "TestUtils.h"

namespace {

// Under tests/support/with-test-media.sh, as a maintainer carries bindings between consoles:
// on the "Shortcuts" page a real Shift+F9 (xdotool) becomes the Help key, the set is exported
// as "bridge" onto the stick with the name typed on the real keyboard, the factory set is
// restored, and "bridge" is imported from the stick again; then a real middle button, pressed
// over the page's capture dialog for Zoom In, zooms the chart in, and the imported Help key
// opens the help.
const char* const kHostShortcutSetsDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double phaseAt: Date.now()
    readonly property double startedAt: Date.now()
    readonly property string stick: "%STICK%"
    readonly property int zoomInRow: 7
    property double scaleBefore: 0
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { driver.phase += 1; driver.phaseAt = Date.now() }
    function shown(name) { var i = Driver.item(name); return i && i.visible ? i : null }
    function cell(row, role) { return String(ShortcutsModel.data(ShortcutsModel.index(row, 0), role)) }
    function info() { var line = Driver.item("settingsInfoLine"); return line ? line.text : "" }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var scene = Driver.item("main")
            if (driver.phase < 21 && Date.now() - driver.startedAt > 200000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 21
                return
            }
            if (driver.phase === 0) {
                if (!scene || !(scene.sceneScale() > 0) || Date.now() - driver.startedAt < 3000)
                    return
                Driver.keyClick(Qt.Key_F2)
                driver.next()
            } else if (driver.phase === 1) {
                var system = driver.shown("settingsTile_System")
                if (!system)
                    return
                if (Driver.click(system))
                    driver.next()
            } else if (driver.phase === 2) {
                var tile = driver.shown("settingsTile_Shortcuts")
                if (!tile)
                    return
                if (Driver.click(tile))
                    driver.next()
            } else if (driver.phase === 3) {
                var edit = driver.shown("shortcutKeyEdit_0")
                if (!edit)
                    return
                Driver.item("basement").maximize()
                if (Date.now() - driver.phaseAt < 1500)
                    return
                if (Driver.click(edit))
                    driver.next()
            } else if (driver.phase === 4) {
                if (!driver.shown("shortcutKeyCaptureDialog") || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("shot.capture", Driver.screenshot("%SHOTS%/shortcuts_capture_dialog.png"))
                // The test presses the keys on the X server now.
                driver.check("ready.for.key", "true")
                driver.next()
            } else if (driver.phase === 5) {
                var question = driver.shown("shortcutConfirmDialog")
                if (!question || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("key.question", question.title)
                if (Driver.click(Driver.item("shortcutConfirmButton")))
                    driver.next()
            } else if (driver.phase === 6) {
                if (driver.cell(0, 258) !== "Shift+F9")
                    return
                driver.check("help.key.bound", driver.cell(0, 258))
                if (Driver.click(driver.shown("shortcutsExportButton")))
                    driver.next()
            } else if (driver.phase === 7) {
                if (!driver.shown("shortcutsExportDialog") || Date.now() - driver.phaseAt < 500)
                    return
                var media = Driver.item("shortcutsExportMedium")
                media.currentIndex = media.find(driver.stick)
                driver.check("medium.listed", media.currentIndex >= 0)
                Driver.item("shortcutsExportName").forceActiveFocus()
                driver.check("ready.for.name", "true")
                driver.next()
            } else if (driver.phase === 8) {
                if (Driver.item("shortcutsExportName").text !== "bridge")
                    return
                driver.check("name.typed", Driver.item("shortcutsExportName").text)
                if (Driver.click(Driver.item("shortcutsExportConfirm")))
                    driver.next()
            } else if (driver.phase === 9) {
                if (!Driver.fileExists(driver.stick + "/bridge.kbd"))
                    return
                driver.check("exported", "true")
                driver.check("export.info", driver.info())
                if (Driver.click(driver.shown("shortcutsRestoreButton")))
                    driver.next()
            } else if (driver.phase === 10) {
                var reset = driver.shown("shortcutConfirmDialog")
                if (!reset || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("reset.question", reset.title)
                if (Driver.click(Driver.item("shortcutConfirmButton")))
                    driver.next()
            } else if (driver.phase === 11) {
                if (driver.cell(0, 258) !== "F1")
                    return
                driver.check("restored.help", driver.cell(0, 258))
                driver.check("restore.info", driver.info())
                driver.check("restored.rows", ShortcutsModel.rowCount())
                if (Driver.click(driver.shown("shortcutsImportButton")))
                    driver.next()
            } else if (driver.phase === 12) {
                var set = driver.shown("shortcutsSet_bridge")
                if (!set || Date.now() - driver.phaseAt < 500)
                    return
                if (Driver.click(set))
                    driver.next()
            } else if (driver.phase === 13) {
                if (Date.now() - driver.phaseAt < 300)
                    return
                if (Driver.click(Driver.item("shortcutsImportConfirm")))
                    driver.next()
            } else if (driver.phase === 14) {
                if (driver.cell(0, 258) !== "Shift+F9")
                    return
                driver.check("imported.help", driver.cell(0, 258))
                driver.check("import.info", driver.info())
                if (Driver.click(driver.shown("shortcutMouseEdit_" + driver.zoomInRow)))
                    driver.next()
            } else if (driver.phase === 15) {
                if (!driver.shown("shortcutMouseCaptureDialog") || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("ready.for.middle.capture", "true")
                driver.next()
            } else if (driver.phase === 16) {
                var mouseQuestion = driver.shown("shortcutConfirmDialog")
                if (!mouseQuestion || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("mouse.question", mouseQuestion.title)
                if (Driver.click(Driver.item("shortcutConfirmButton")))
                    driver.next()
            } else if (driver.phase === 17) {
                if (driver.cell(driver.zoomInRow, 259) !== "Middle Button")
                    return
                driver.check("mouse.info", driver.info())
                driver.check("zoomIn.mouse", driver.cell(driver.zoomInRow, 259))
                // Settings closes with its own key; the chart shows whole again.
                Driver.keyClick(Qt.Key_F2)
                driver.next()
            } else if (driver.phase === 18) {
                if (Date.now() - driver.phaseAt < 1000)
                    return
                driver.scaleBefore = scene.sceneScale()
                driver.check("ready.for.middle.click", "true")
                driver.next()
            } else if (driver.phase === 19) {
                if (!(scene.sceneScale() < driver.scaleBefore))
                    return
                driver.check("middle.zoomed.in", "true")
                driver.check("ready.for.help.key", "true")
                driver.next()
            } else if (driver.phase === 20) {
                var basement = Driver.item("basement")
                if (!basement || basement.currentName !== "Help")
                    return
                driver.check("help.opened", basement.currentName)
                console.log("DONE")
                driver.phase = 21
            }
        }
    }
}
)";

// Runs a command to its end and tells whether it succeeded. If the program cannot be started or
// needs more than 60 seconds, waitForFinished returns false; a crash is ruled out by the exit
// status before the exit code is looked at. The caller gets a plain false in these cases, and the
// suite goes on to its checks.
bool runTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    return tool.waitForFinished(60000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// Holds one run and the flags for the xdotool calls made during it. A flag tells only that the
// tool itself succeeded; what the program made of the input is in the driver's checks, so the
// tests look at both.
class HostShortcutSetsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Leaves host null. SetUp then skips the tests before it touches host, and deleting a null
        // pointer at the end does nothing.
        if (!ecs_test::haveTestMedia()) {
            return;
        }
        // Phase 9 waits just for bridge.kbd to exist, so a file left by an earlier run would let
        // it pass before the export had written anything. The stick is therefore emptied before
        // the program starts.
        ecs_test::emptyTestStick();
        host = new ecs_test::DrivenHost;
        // path() gives the directory that holds the media directory: for /a/media it is /a.
        host->useSystemRoot(QFileInfo(ecs_test::testMediaDirectory()).path());
        // The stick's path is put into the driver's text, which uses it to find the medium in the
        // export box and to look for the exported file. The driver allows itself 200000 ms for all
        // its phases, and the time spent waiting for xdotool counts towards that.
        host->start(ECS_HOST_PROGRAM, QString(kHostShortcutSetsDriver).replace("%STICK%", ecs_test::testStick()),
                    {"--quit-after", "260"});
        // The keys come from the X server, as a keyboard gives them, into the window under
        // the pointer.
        if (ecs_test::waitUntil([] { return host->check("ready.for.key") == "true" || host->done(); }, 180000)) {
            // The capture dialog is open by now. The pointer is moved first and the key is sent
            // only if that worked, because the key goes to the window under the pointer.
            pressed = runTool("xdotool", {"mousemove", "600", "300"}) && runTool("xdotool", {"key", "shift+F9"});
        }
        // The driver logs ready.for.name after it has given the name field the focus; letters
        // typed earlier would not reach it. The done() part ends the wait early when the driver
        // has given up, instead of using up the whole time.
        if (ecs_test::waitUntil([] { return host->check("ready.for.name") == "true" || host->done(); }, 120000)) {
            // The delay leaves 80 ms between letters. Phase 8 goes on only when the field holds
            // exactly bridge, so a lost or doubled letter would hold the run there.
            typed = runTool("xdotool", {"type", "--delay", "80", "bridge"});
        }
        // The middle button of a real mouse, captured for Zoom In and then used on the chart, and
        // the Help key as now bound.
        for (const char* step : {"ready.for.middle.capture", "ready.for.middle.click"}) {
            // The same click serves two purposes: at the first step the capture dialog takes it,
            // at the second it lands on the chart. The driver notes the scale just before it logs
            // the second step, so the click must not come sooner.
            if (ecs_test::waitUntil([step] { return host->check(step) == "true" || host->done(); }, 120000)) {
                // Button 2 is the middle one in X. runTool stands to the left of && so that the
                // second click is made even if the first failed, and one failure is enough to
                // leave clicked false.
                clicked = runTool("xdotool", {"click", "2"}) && clicked;
            }
        }
        if (ecs_test::waitUntil([] { return host->check("ready.for.help.key") == "true" || host->done(); }, 120000)) {
            // The same keys as at the start, but with no capture dialog open they now have to
            // trigger the imported binding.
            helpPressed = runTool("xdotool", {"key", "shift+F9"});
        }
        // DONE comes after the help has opened or when the driver gives up, so SetUp looks at
        // gave.up as well.
        finished = host->waitDone(200000);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // This has to come first, since host is null without the test media. GTEST_SKIP returns
        // from SetUp and the test body is not run.
        if (!ecs_test::haveTestMedia()) {
            GTEST_SKIP() << "needs the test media";
        }
        ASSERT_TRUE(finished) << host->tail();
        // Phases such as 6 and 11 wait for an exact text without a shorter limit of their own. If
        // Shift+F9 were not bound, the driver would stay in phase 6, log that number here, and the
        // later checks would not be there.
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        // The report belongs to the shared run, so a sanitizer finding fails each test of the
        // suite, not just the one whose steps led to it.
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
    static inline bool pressed = false;
    static inline bool typed = false;
    // Starts true, unlike the other flags, because the results of two clicks are combined into it
    // with &&.
    static inline bool clicked = true;
    static inline bool helpPressed = false;
};

// Help is row 0 of the model. Its edit button opens the capture dialog, the pressed keys lead to a
// question, and the binding changes once that is confirmed.
TEST_F(HostShortcutSetsTest, ARealKeyPressIsCapturedAndBound)
{
    EXPECT_TRUE(pressed);
    EXPECT_EQ(host->check("key.question"), "Do you want to apply to 'Help' a shortcut: 'Shift+F9'?");
    EXPECT_EQ(host->check("help.key.bound"), "Shift+F9");
    EXPECT_GT(QFileInfo(host->shot("shortcuts_capture_dialog")).size(), 0);
}

TEST_F(HostShortcutSetsTest, TheSetIsExportedOntoTheStickUnderItsTypedName)
{
    EXPECT_TRUE(typed);
    // The box's find gives -1 for a text it does not hold, and the driver logs whether the index
    // is at least 0, so this says that the stick was among the media offered.
    EXPECT_EQ(host->check("medium.listed"), "true");
    EXPECT_EQ(host->check("name.typed"), "bridge");
    EXPECT_EQ(host->check("export.info"), "Export completed successfully.");
    // Read by the test itself after the whole run, so the file must also have outlasted the
    // restore and the import.
    QFile file(ecs_test::testStick() + "/bridge.kbd");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The bytes are compared as they stand, so the indentation and the order of the members count
    // too. The numbers in the entry below are Qt's own: 16777272 is 0x01000038, Qt::Key_F9, and
    // 33554432 is 0x02000000, Qt::ShiftModifier. The key and its modifier are stored apart.
    EXPECT_TRUE(text.startsWith("{\n    \"items\": [\n")) << text.left(200).toStdString();
    // Help (id 1) on Shift+F9.
    EXPECT_TRUE(text.contains("\"handler_id\": 1,\n            \"key\": 16777272,\n            \"modifiers\": 33554432"))
        << text.left(400).toStdString();
}

// The restore between export and import puts Help back on F1. Shift+F9 seen after the import must
// therefore come from the stick and cannot be left over from the capture.
TEST_F(HostShortcutSetsTest, TheFactorySetIsRestoredAndTheStickSetImported)
{
    EXPECT_EQ(host->check("reset.question"), "Do you want to reset to factory settings?");
    EXPECT_EQ(host->check("restored.help"), "F1");
    EXPECT_EQ(host->check("restore.info"), "Restored to Factory Settings");
    // The row count as the driver logged it, so the restore has to leave the table with 30 rows.
    // An action added to the factory set changes this number.
    EXPECT_EQ(host->check("restored.rows"), "30");
    EXPECT_EQ(host->check("imported.help"), "Shift+F9");
    EXPECT_EQ(host->check("import.info"), "Apply extern the shortcut set");
}

// Zoom In gets the middle button after the import, so the click on the chart uses a binding just
// captured, while the Help key uses one read from the stick.
TEST_F(HostShortcutSetsTest, TheImportedBindingsAndARealMiddleButtonWorkOnTheChart)
{
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(helpPressed);
    EXPECT_EQ(host->check("mouse.question"), "Do you want to apply to 'Zoom In' a mouse button: 'Middle Button'?");
    EXPECT_EQ(host->check("mouse.info"), "A new mouse buttons shortcut has been assigned");
    EXPECT_EQ(host->check("zoomIn.mouse"), "Middle Button");
    // The driver waits until sceneScale() is below the value noted before the click: the number
    // falls as the chart is zoomed in.
    EXPECT_EQ(host->check("middle.zoomed.in"), "true");
    EXPECT_EQ(host->check("help.opened"), "Help");
}

} // namespace
