/*
 * Replays an echo sounder log into one console process while a QML driver works its alarm sound
 * button, then checks what the driver reported. A 250 ms timer moves the driver through its
 * phases; each waits for a state of the alert list or the button, logs named CHECK values and
 * triggers the next change. The tests do not touch the console: they compare those values, so both
 * can read the same run in either order. A driver still short of its last phase after 120 s logs
 * gave.up and DONE, and the checks of the phases it missed are not logged.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Watches the depth alarms of an echo sounder that sends only DPT, silences the standing alarm,
// turns the control-depth warning on at 50 m so that a new warning comes within the silence,
// and silences that too.
const char* const kHostDepthAlertsDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    readonly property double startedAt: Date.now()
    property double silencedAt: 0
    property double newSeenAt: 0
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function alerts() {
        var out = []
        for (var r = 0; r < AlertModel.rowCount(); ++r)
            out.push(AlertModel.data(AlertModel.index(r, 0), 259) + "|" + AlertModel.data(AlertModel.index(r, 0), 257))
        return out.join(";")
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var button = driver.find(driver.parent, "topSoundButton")
            if (!button)
                return
            var silenced = SystemStatusModel.isAlertsSilenced === true
            var list = driver.alerts()
            console.log("STATE phase=" + driver.phase + " enabled=" + button.enabled + " silenced=" + silenced
                        + " depth=" + EchoSounderDiagramModel.currentDepth + " alerts=" + list)
            if (driver.phase < 4 && Date.now() - driver.startedAt > 120000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 4
                return
            }
            if (driver.phase === 0) {
                // Both from the same samples; the sounder's name is in them once it is the one in use.
                if (list.indexOf("ECHO1 minimal under keel clearance") < 0 || list.indexOf("ECHO1 Insufficient UKC") < 0
                        || !button.enabled)
                    return
                driver.check("depth", Number(EchoSounderDiagramModel.currentDepth).toFixed(2))
                driver.check("alerts", list)
                driver.check("shot.alarm", Driver.screenshot("%SHOTS%/dpt_only_depth_alarm.png"))
                button.clicked()
                driver.phase = 1
            } else if (driver.phase === 1) {
                if (!silenced || button.enabled)
                    return
                driver.silencedAt = Date.now()
                driver.check("first.silenced", silenced + " enabled=" + button.enabled)
                Settings.Echo.setSetting(EchoSettings.ALARMS_DEPTH_CONTROL_DEPTH, 50.0)
                Settings.Echo.setSetting(EchoSettings.ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, true)
                driver.phase = 2
            } else if (driver.phase === 2) {
                if (list.indexOf("control depth") < 0)
                    return
                if (driver.newSeenAt === 0)
                    driver.newSeenAt = Date.now()
                // The status follows the alert manager's event; give it a moment after the list.
                if (!button.enabled && Date.now() - driver.newSeenAt < 3000)
                    return
                driver.check("new.warning", "enabled=" + button.enabled + " silenced=" + silenced
                             + " within=" + (Date.now() - driver.silencedAt < 30000))
                driver.check("shot.newWarning", Driver.screenshot("%SHOTS%/dpt_new_warning_sound_on.png"))
                if (button.enabled)
                    button.clicked()
                driver.phase = 3
            } else if (driver.phase === 3) {
                if (!silenced || button.enabled) {
                    if (Date.now() - driver.newSeenAt < 10000)
                        return
                }
                driver.check("all.silenced", "enabled=" + button.enabled + " silenced=" + silenced
                             + " within=" + (Date.now() - driver.silencedAt < 30000))
                driver.check("alerts.end", list)
                driver.check("shot.silenced", Driver.screenshot("%SHOTS%/dpt_all_silenced.png"))
                console.log("DONE")
                driver.phase = 4
            }
        }
    }
}
)";

// One console replaying the echo sounder's DPT-only log, for the whole suite.
class HostDepthAlertsTest : public ecs_test::DrivenHostSuite<HostDepthAlertsTest> {
protected:
    // GoogleTest calls this once before the suite's first test, so the alarm, the silence and the
    // new warning all belong to a single run.
    static void SetUpTestSuite()
    {
        // Keep the --quit-after value above the driver's own 120 s limit, so that a stuck run can
        // still log the phase it stopped in.
        startHost(ECS_HOST_PROGRAM, kHostDepthAlertsDriver,
                  {"--replay", ECS_HOST_TEST_DATA "/dpt-only.log", "--replay-speed", "0.1", "--quit-after", "200"});
    }
};

// 2.30 m under the keel against the default 23 m clearance: the alarm and the approach warning,
// raised from DPT samples alone.
TEST_F(HostDepthAlertsTest, ADptOnlySounderRaisesTheClearanceAlarm)
{
    // The driver formats the depth with toFixed(2), so this compares text: 2.3 arrives as "2.30".
    EXPECT_EQ(host->check("depth"), "2.30");
    // Rows are joined by ";" as text|number, for example "ECHO1 minimal under keel
    // clearance|2;ECHO1 Insufficient UKC|1". Searching for each part leaves row order and other
    // alerts out of the result. The driver waited for the two texts alone, so the numbers are
    // first tested here.
    const std::string alerts = host->check("alerts");
    EXPECT_NE(alerts.find("ECHO1 minimal under keel clearance|2"), std::string::npos) << alerts;
    EXPECT_NE(alerts.find("ECHO1 Insufficient UKC|1"), std::string::npos) << alerts;
    EXPECT_EQ(host->check("shot.alarm"), "true");
    // QFileInfo gives size 0 for a missing file too, so this covers both an absent and an empty
    // picture.
    EXPECT_GT(QFileInfo(host->shot("dpt_only_depth_alarm")).size(), 0);
}

// After the standing alarm is silenced, a warning raised within the 30 s of the silence turns
// the sound on again: the button is enabled and silences it at once.
TEST_F(HostDepthAlertsTest, ANewWarningWithinTheSilenceCanBeSilenced)
{
    // The driver logs this value once the alerts are silenced and the button is disabled, so a
    // mismatch means that phase was not passed.
    EXPECT_EQ(host->check("first.silenced"), "true enabled=false");
    // The driver allows the button 3 s after the warning is listed, then logs whatever state it
    // finds. "within" counts from the tick that first saw the silence: a warning handled 12 s
    // later gives true, one at 31 s gives false, since the silence could then have run out by
    // itself.
    EXPECT_EQ(host->check("new.warning"), "enabled=true silenced=false within=true");
    // Still measured from the first silence, not from the second press. If the button stays
    // enabled, the driver logs that state 10 s after the warning was first seen, and the
    // comparison fails.
    EXPECT_EQ(host->check("all.silenced"), "enabled=false silenced=true within=true");
    // Silencing stops the sound but must leave the warning in the list.
    EXPECT_NE(host->check("alerts.end").find("ECHO1 control depth|1"), std::string::npos) << host->check("alerts.end");
    // Taken before the second press, while the new warning is still unsilenced.
    EXPECT_EQ(host->check("shot.newWarning"), "true");
    EXPECT_EQ(host->check("shot.silenced"), "true");
}

} // namespace
