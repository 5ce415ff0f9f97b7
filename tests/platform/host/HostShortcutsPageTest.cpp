/*
 * Starts the console program once, lets a QML script work its window, and then judges what the
 * script printed. A 250 ms timer moves the script from phase to phase; a phase returns early until
 * its condition holds, and findings leave the process as lines of the form CHECK name=value.
 * SetUpTestSuite waits for the script to end before the first test runs, so the tests only look up
 * values and may run in any order. The phases may not: the key capture needs the settings page
 * open, and F2 must close it again before the middle button is tried on the chart.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Opens "Shortcuts" through F2 and the settings tiles and captures Shift+F9 for Help; then
// binds the middle button to Zoom In from a capture in the window and uses it on the chart.
const char* const kHostShortcutsPageDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double scaleBefore: 0
    property double phaseAt: Date.now()
    readonly property double startedAt: Date.now()
    readonly property int zoomInRow: 7
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { driver.phase += 1; driver.phaseAt = Date.now() }
    function shown(name) { var i = Driver.item(name); return i && i.visible ? i : null }
    function cell(row, role) { return String(ShortcutsModel.data(ShortcutsModel.index(row, 0), role)) }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var scene = Driver.item("main")
            if (driver.phase < 12 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 12
                return
            }
            if (driver.phase === 0) {
                if (!scene || !(scene.sceneScale() > 0) || Date.now() - driver.startedAt < 3000)
                    return
                driver.check("rows", ShortcutsModel.rowCount())
                driver.check("zoomIn.mouse.before", driver.cell(driver.zoomInRow, 259))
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
                // The settings area opened to its full height, as the operator drags it up.
                Driver.item("basement").maximize()
                if (Date.now() - driver.phaseAt < 1500)
                    return
                driver.check("zoomIn.command", driver.cell(driver.zoomInRow, 257))
                driver.check("shot.page", Driver.screenshot("%SHOTS%/shortcuts_page.png"))
                if (Driver.click(edit))
                    driver.next()
            } else if (driver.phase === 4) {
                if (!driver.shown("shortcutKeyCaptureDialog") || Date.now() - driver.phaseAt < 500)
                    return
                driver.check("shot.keyCapture", Driver.screenshot("%SHOTS%/shortcuts_key_capture.png"))
                // Shift alone keeps the dialog waiting.
                Driver.keyClick(Qt.Key_Shift, Qt.ShiftModifier)
                driver.check("shift.alone.waiting", driver.shown("shortcutKeyCaptureDialog") !== null)
                Driver.keyClick(Qt.Key_F9, Qt.ShiftModifier)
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
                driver.check("help.key.after", driver.cell(0, 258))
                // Settings closes with its own key, and the chart shows whole again.
                Driver.keyClick(Qt.Key_F2)
                driver.next()
            } else if (driver.phase === 7) {
                if (Date.now() - driver.phaseAt < 1000)
                    return
                ShortcutsModel.captureMouse(driver.zoomInRow)
                Driver.clickAt(200, 200, Qt.MiddleButton)
                driver.next()
            } else if (driver.phase === 8) {
                driver.check("mouse.applied", ShortcutsModel.applyCaptureMouse())
                driver.next()
            } else if (driver.phase === 9) {
                driver.check("zoomIn.mouse.after", driver.cell(driver.zoomInRow, 259))
                driver.next()
            } else if (driver.phase === 10) {
                if (Date.now() - driver.phaseAt < 1000)
                    return
                driver.scaleBefore = scene.sceneScale()
                var at = Driver.centreOf(scene)
                Driver.clickAt(at.x, at.y, Qt.MiddleButton)
                driver.next()
            } else if (driver.phase === 11) {
                if (!(scene.sceneScale() < driver.scaleBefore) && Date.now() - driver.phaseAt < 5000)
                    return
                driver.check("middle.zoomed.in", scene.sceneScale() < driver.scaleBefore)
                console.log("DONE")
                driver.phase = 12
            }
        }
    }
}
)";

// The state is static because GoogleTest builds a new fixture object for each test, while the run
// of the program is shared. A value such as help.key.after is therefore the state at its phase,
// not at the moment a test reads it.
class HostShortcutsPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        host->start(ECS_HOST_PROGRAM, kHostShortcutsPageDriver, {"--quit-after", "200"});
        // The limit lies above the script's own 150000 ms. A script stuck in phase 5 can still
        // print "gave.up=in phase 5" and DONE; with a shorter wait the tests would learn only that
        // the run did not finish, not where.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so an unfinished
        // run is not followed by a row of misleading mismatches. The two expectations after it are
        // not fatal: the body still runs and shows which values are wrong.
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostShortcutsPageTest, ThePageListsTheShownActions)
{
    EXPECT_EQ(host->check("rows"), "30");
    // The script fixes row 7 as the row of Zoom In, and both the mouse capture and the later reads
    // go by that index. If the model's rows are reordered, this fails and tells that the capture
    // binds another action; zoomInRow has to follow the model.
    EXPECT_EQ(host->check("zoomIn.command"), "Zoom In");
    // Read in phase 0, before the capture, so that a later "Middle Button" is due to the script's
    // binding. The script addresses the roles by number, counted on from Qt::UserRole, which is
    // 256: 257 gives the command, 258 the key and 259 the mouse button.
    EXPECT_EQ(host->check("zoomIn.mouse.before"), "unused");
}

// This capture bypasses the page: the script calls captureMouse on the model, a middle click at
// 200, 200 supplies the button, and applyCaptureMouse takes it over one tick later.
TEST_F(HostShortcutsPageTest, TheMiddleButtonBoundToZoomInZoomsTheChartIn)
{
    EXPECT_EQ(host->check("mouse.applied"), "true");
    EXPECT_EQ(host->check("zoomIn.mouse.after"), "Middle Button");
    // Zooming in makes sceneScale smaller. Phase 11 polls for that for up to 5000 ms and then
    // prints the comparison either way, so a button without effect gives "false" here and not a
    // give-up.
    EXPECT_EQ(host->check("middle.zoomed.in"), "true");
}

TEST_F(HostShortcutsPageTest, AKeyCaptureEndsWithTheCombinationPressed)
{
    // Taken after Shift is pressed and before F9 is sent. If a modifier alone ended the capture,
    // no combination with Shift could be entered.
    EXPECT_EQ(host->check("shift.alone.waiting"), "true");
    EXPECT_EQ(host->check("key.question"), "Do you want to apply to 'Help' a shortcut: 'Shift+F9'?");
    EXPECT_EQ(host->check("help.key.after"), "Shift+F9");
    // The picture is named without folder and ending; the script saved it as
    // shortcuts_key_capture.png. The size shows that a picture was written, not what is on it.
    EXPECT_GT(QFileInfo(host->shot("shortcuts_key_capture")).size(), 0);
}

} // namespace
