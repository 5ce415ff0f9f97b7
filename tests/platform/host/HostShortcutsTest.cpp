/*
 * Checks the factory key bindings by sending key presses to one running console and watching what
 * they change. A QML script sends a key, polls every 250 ms until the effect shows, prints it as
 * CHECK name=value and only then sends the next key. The tests compare those printed values after
 * the script has ended. The phases build on each other: the unbound keys come last, when Help is
 * open and the palette is 2, so that a change to either would show.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Presses the factory keys in the main window as a navigator would: F1 for the help, Alt+F3
// for the night palette, "+" to zoom in, and a key bound to nothing.
const char* const kHostShortcutsDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    property double scaleBefore: 0
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function palette() { return Number(Settings.ECS.getSetting(EcsSettings.SYSTEM_DISPLAY_PALETTE)) }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var basement = Driver.item("basement")
            var scene = Driver.item("main")
            if (driver.phase < 5 && Date.now() - driver.startedAt > 120000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 5
                return
            }
            if (driver.phase === 0) {
                if (!basement || !scene || !(scene.sceneScale() > 0) || Date.now() - driver.startedAt < 3000)
                    return
                driver.check("help.before", basement.currentName)
                Driver.keyClick(Qt.Key_F1)
                driver.phase = 1
            } else if (driver.phase === 1) {
                if (basement.currentName !== "Help")
                    return
                driver.check("help.after", basement.currentName)
                driver.check("shot.help", Driver.screenshot("%SHOTS%/shortcut_f1_help.png"))
                driver.check("palette.before", driver.palette())
                Driver.keyClick(Qt.Key_F3, Qt.AltModifier)
                driver.phase = 2
            } else if (driver.phase === 2) {
                if (driver.palette() !== 2)
                    return
                driver.check("palette.after", driver.palette())
                driver.scaleBefore = scene.sceneScale()
                Driver.keyClick(Qt.Key_Plus)
                driver.phase = 3
            } else if (driver.phase === 3) {
                if (!(scene.sceneScale() < driver.scaleBefore))
                    return
                driver.check("zoomed.in", scene.sceneScale() < driver.scaleBefore)
                // Bound to nothing: the window gets it and no action runs.
                Driver.keyClick(Qt.Key_F12)
                Driver.keyClick(Qt.Key_F1, Qt.ControlModifier)
                driver.phase = 4
            } else if (driver.phase === 4) {
                driver.check("unbound.help", basement.currentName)
                driver.check("unbound.palette", driver.palette())
                console.log("DONE")
                driver.phase = 5
            }
        }
    }
}
)";

// One console for the whole suite, with the factory bindings.
class HostShortcutsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        host->start(ECS_HOST_PROGRAM, kHostShortcutsDriver, {"--quit-after", "200"});
        // The script gives up after 120000 ms, well before this wait ends, so a key without effect
        // is reported with its phase number and not as a bare timeout.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // Stops the test body when the script never came to its end, as there would be no complete
        // set of values to compare.
        ASSERT_TRUE(finished) << host->tail();
        // The script waits for most effects without a limit of their own, so a binding that does
        // nothing ends up here: F1 without effect gives "in phase 1", Alt+F3 "in phase 2", plus
        // "in phase 3". One such failure marks every test of the suite.
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostShortcutsTest, F1OpensTheHelp)
{
    // Read before F1 is sent. If the help were open from the start, help.after would hold without
    // the key having done anything.
    EXPECT_NE(host->check("help.before"), "Help");
    EXPECT_EQ(host->check("help.after"), "Help");
    EXPECT_EQ(host->check("shot.help"), "true");
    EXPECT_GT(QFileInfo(host->shot("shortcut_f1_help")).size(), 0);
}

TEST_F(HostShortcutsTest, AltF3StoresTheNightPalette)
{
    // The starting palette must differ from 2, or phase 2 would pass on its first tick whether or
    // not Alt+F3 was handled. The script reads the value back from the settings, so this covers
    // the stored palette and not the colours on the screen.
    EXPECT_NE(host->check("palette.before"), "2");
    EXPECT_EQ(host->check("palette.after"), "2");
}

TEST_F(HostShortcutsTest, PlusZoomsTheMainSceneIn)
{
    // The scale is noted just before the key is sent, and a smaller sceneScale means closer in.
    // Only a strict drop moves the script on, so the printed value can only be "true"; a chart
    // that stays as it was leads to a give-up.
    EXPECT_EQ(host->check("zoomed.in"), "true");
}

// Keys bound to nothing reach the window and change nothing the bindings govern.
TEST_F(HostShortcutsTest, UnboundKeysRunNoAction)
{
    // Both values are read one tick after F12 and Ctrl+F1 were sent, which gives a wrongly run
    // action 250 ms to show. Ctrl+F1 differs from the bound F1 by its modifier alone.
    EXPECT_EQ(host->check("unbound.help"), "Help");
    EXPECT_EQ(host->check("unbound.palette"), "2");
}

} // namespace
