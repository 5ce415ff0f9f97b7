/*
 * Walks through five settings pages of one running console and checks what they show and what they
 * change. A QML script driven by a 200 ms timer clicks tiles, fills fields and presses keys,
 * prints findings as CHECK name=value, and the tests compare these once it has ended. The script's
 * order matters: the service privileges are taken before the number field is read again and the
 * password changed, and SettingsModel.goBack() brings the menu back before the next tile is
 * sought. The volume is also checked outside the window, in a file that the suite fills before the
 * start and reads afterwards.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Opens "Settings", "System", "System information"; reads the page; takes the service
// privileges through the password dialog; changes the administrator password on the page;
// then lowers the volume on the "Interface" page with the arrow keys, and watches the log on
// the "System log" page, and opens the zone dialog on the "Units" page.
const char* const kHostSystemInformationDriver = R"QML(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property int ticks: 0
    readonly property double startedAt: Date.now()
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var children = item.children !== undefined ? item.children : []
        for (var i = 0; i < children.length; ++i) {
            var found = find(children[i], name)
            if (found)
                return found
        }
        return null
    }
    function shown(name) {
        var item = Driver.item(name)
        return item && item.visible ? item : null
    }
    // A tile of the laid-out menu that stood still since the last tick: before the menu's flow
    // has placed them, the tiles lie on top of each other.
    property string lastRect: ""
    function settledTile(name) {
        var menu = shown("settingsMenu")
        var tile = shown(name)
        if (!menu || !menu.laidOut || !tile)
            return null
        var rect = JSON.stringify(Driver.rectOf(tile))
        var still = rect === driver.lastRect
        driver.lastRect = rect
        return still ? tile : null
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function finish() { console.log("DONE"); driver.phase = 99 }
    Timer {
        interval: 200; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 99 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                driver.finish()
                return
            }
            var page = shown("informationPage")
            if (driver.phase === 0) {
                if (typeof Gui === "undefined" || !shown("settingsWidget") && (Gui.openWidget("Settings"), true))
                    return
                var system = settledTile("settingsTile_System")
                if (system && Driver.click(system))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                var tile = settledTile("settingsTile_System information")
                if (tile && Driver.click(tile))
                    driver.phase = 2
            } else if (driver.phase === 2) {
                if (!page)
                    return
                driver.check("name", find(page, "applicationNameText").text)
                driver.check("talker", find(page, "sfiTalkerText").text)
                driver.check("number", find(page, "sfiNumberField").text)
                driver.check("numberEnabled.before", find(page, "sfiNumberField").enabled)
                driver.check("presLib", find(page, "presLibText").text)
                Gui.openWidget("adminPassDialog")
                driver.phase = 3
            } else if (driver.phase === 3) {
                var dialog = shown("adminPassDialog")
                if (!dialog)
                    return
                find(dialog, "passwordField").text = "Tuvrek=5"
                if (Driver.click(find(dialog, "applyButton")))
                    driver.phase = 4
            } else if (driver.phase === 4) {
                if (Gui.isAdminPrivilegesEnabled !== true)
                    return
                driver.check("numberEnabled.after", find(page, "sfiNumberField").enabled)
                find(page, "oldPasswordField").text = "Tuvrek=5"
                find(page, "newPasswordField").text = "Nord-Kap7"
                find(page, "repeatPasswordField").text = "Nord-Kap7"
                driver.check("shot.information", Driver.screenshot("%SHOTS%/system_information.png"))
                var changeButton = find(page, "changePasswordButton")
                driver.check("changeEnabled", changeButton.enabled)
                if (Driver.click(changeButton))
                    driver.phase = 5
            } else if (driver.phase === 5) {
                var confirm = find(page, "confirmPasswordDialog")
                if (!confirm || !confirm.visible)
                    return
                if (Driver.click(find(confirm, "applyButton")))
                    driver.phase = 6
            } else if (driver.phase === 6) {
                var info = Driver.item("settingsInfoLine")
                if (!info || info.text === "")
                    return
                driver.check("info", info.text)
                driver.check("oldCleared", find(page, "oldPasswordField").text === "")
                driver.check("newPassword", PasswordController.passwordCheck(".settingsHash", "Nord-Kap7"))
                driver.check("oldPassword", PasswordController.passwordCheck(".settingsHash", "Tuvrek=5"))
                SettingsModel.goBack()
                driver.phase = 7
            } else if (driver.phase === 7) {
                var interfaceTile = settledTile("settingsTile_Interface")
                if (interfaceTile && Driver.click(interfaceTile))
                    driver.phase = 8
            } else if (driver.phase === 8) {
                var slider = shown("volumeSlider")
                if (!slider)
                    return
                driver.check("volume.read", Driver.item("volumeText").text)
                if (Driver.click(slider.handle))
                    driver.phase = 9
            } else if (driver.phase === 9) {
                var volume = shown("volumeSlider")
                if (Math.round(volume.value) > 40) {
                    Driver.keyClick(Qt.Key_Left)
                    return
                }
                driver.check("volume.shown", Driver.item("volumeText").text)
                driver.check("shot.interface", Driver.screenshot("%SHOTS%/interface_volume.png"))
                SettingsModel.goBack()
                driver.phase = 10
            } else if (driver.phase === 10) {
                var logTile = settledTile("settingsTile_System log")
                if (logTile && Driver.click(logTile))
                    driver.phase = 11
            } else if (driver.phase === 11) {
                var watch = shown("watchButton")
                if (!watch)
                    return
                driver.check("watching.before", LoggerModel.isWatching)
                if (Driver.click(watch))
                    driver.phase = 12
            } else if (driver.phase === 12) {
                if (LoggerModel.isWatching !== true)
                    return
                driver.check("watch.text", Driver.item("watchButton").text)
                LoggerModel.log(3, "a line while the page watches")
                driver.phase = 13
            } else if (driver.phase === 13) {
                var list = shown("logLines")
                var found = ""
                for (var i = 0; list && i < list.contentItem.children.length; ++i) {
                    var line = list.contentItem.children[i]
                    if (line.text !== undefined && line.text.indexOf("a line while the page watches") >= 0)
                        found = line.text
                }
                if (found === "")
                    return
                driver.check("traced", found.replace(/^\d\d:\d\d:\d\d\.\d\d\d  /, "<time>  ").replace(/\[Ecs\].*\(\) /, "[Ecs] ... "))
                driver.check("shot.log", Driver.screenshot("%SHOTS%/system_log.png"))
                if (!Driver.click(Driver.item("watchButton")))
                    return
                SettingsModel.goBack()
                driver.phase = 14
            } else if (driver.phase === 14) {
                var unitsTile = settledTile("settingsTile_Units")
                if (unitsTile && Driver.click(unitsTile))
                    driver.phase = 15
            } else if (driver.phase === 15) {
                var zone = shown("timeZoneText")
                if (!zone || zone.text === "")
                    return
                driver.check("zone", zone.text === TimeSettingModel.getCurrentTimeZone() + " ("
                             + TimeSettingModel.getCurrentTimeZoneDescription() + ")")
                driver.check("gnss", Driver.item("gnssTimeText").text)
                if (Driver.click(Driver.item("changeZoneButton")))
                    driver.phase = 16
            } else if (driver.phase === 16) {
                var zones = shown("zoneDialog")
                if (!zones)
                    return
                var regions = find(zones, "regionBox")
                driver.check("regions", regions.find("Europe") >= 0 && regions.find("America") >= 0)
                regions.currentIndex = regions.find("Europe")
                driver.check("berlin", find(zones, "cityBox").find("Berlin") >= 0)
                driver.check("shot.zones", Driver.screenshot("%SHOTS%/time_zone_dialog.png"))
                if (!Driver.click(find(zones, "cancelButton")))
                    return
                driver.finish()
            }
        }
    }
}
)QML";

// One console for the suite, with the volume program of the tests in its system root.
class HostSystemInformationTest : public ::testing::Test {
protected:
    // The order here is fixed: the host object comes first because it supplies the system root,
    // the volume program and its level go into that root, and only then does the console start.
    // That way the program is in place by the time the "Interface" page asks for the volume.
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        const QString bin = host->systemRoot() + "/usr/local/sbin";
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/paudio-volume"), bin + "/paudio-volume");
        QFile level(bin + "/paudio-volume.level");
        // The level file sits beside the program and holds the volume as a number and a line
        // break. Starting at 55 leaves room to go down to 40, so reading and setting are tested
        // with different values.
        level.open(QIODevice::WriteOnly);
        level.write("55\n");
        level.close();
        // Kept for the volume test, which opens the level file next to this program after the run.
        volumeProgram = bin + "/paudio-volume";
        // The script is a raw string with the delimiter QML because its text contains a closing
        // parenthesis followed by a quote, in the comparison of the time zone. With the plain form
        // the string would end there.
        host->start(ECS_HOST_PROGRAM, kHostSystemInformationDriver, {"--quit-after", "200"});
        // The script stops itself after 150000 ms, so this longer wait normally sees DONE even
        // when a phase hangs, and the phase number reaches the tests.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    // Runs before each test although the console ran only once, so a hang or a sanitizer report in
    // one phase fails all tests of the suite. The test bodies still run after the second and third
    // check, which shows how far the script got.
    void SetUp() override
    {
        // Fatal, so that the test body is skipped when the script did not end.
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
        EXPECT_EQ(host->sanitizerReport(), "") << host->tail();
    }

    // Static, as the suite's set-up, its tear-down and every fixture object have to reach the same
    // run. The suite owns the object and deletes it after its last test.
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline QString volumeProgram;
    static inline bool finished = false;
};

TEST_F(HostSystemInformationTest, PageShowsNameVersionLibraryAndSfi)
{
    EXPECT_EQ(host->check("name"), "ecs-host 0.0.0");
    // The page shows the SFI in two parts: EC0001 appears as the talker "EC" in a text and the
    // number "0001" in a field of its own.
    EXPECT_EQ(host->check("talker"), "EC");
    // The sensor-manager stand-in's own SFI is EC0001.
    EXPECT_EQ(host->check("number"), "0001");
    EXPECT_NE(host->check("presLib").find("Pres. Library Ed.: "), std::string::npos);
    // The label alone is 19 characters long, so a longer text means that something stands beside
    // it. The edition itself is left open, and another library does not break the test.
    EXPECT_GT(host->check("presLib").size(), std::string("Pres. Library Ed.: ").size());
    // The number is edited only with the service privileges.
    EXPECT_EQ(host->check("numberEnabled.before"), "false");
    // Read only after Gui.isAdminPrivilegesEnabled has become true. The click on the dialog's
    // apply button may return before the privileges are in force, and an earlier read could still
    // give "false".
    EXPECT_EQ(host->check("numberEnabled.after"), "true");
    EXPECT_EQ(host->check("shot.information"), "true");
}

// The script fills the old, new and repeated password, clicks the change button and then confirms
// in a second dialog. The result is checked twice: by what the page shows, and by asking
// PasswordController about the new and the old password.
TEST_F(HostSystemInformationTest, AdministratorPasswordIsChangedOnThePage)
{
    // Phase 6 waits until the information line has some text and reads the remaining values in the
    // same tick. The text thus marks the end of the change; reading sooner could still find the
    // old password accepted.
    EXPECT_EQ(host->check("info"), "Password changed");
    EXPECT_EQ(host->check("oldCleared"), "true");
    // passwordCheck yields a number, which the script prints as 1 or 0, while the QML comparisons
    // in this suite print "true" or "false".
    EXPECT_EQ(host->check("newPassword"), "1");
    // The old password has to be refused as well; a change that merely added the new one would
    // pass the check before this.
    EXPECT_EQ(host->check("oldPassword"), "0");
}

// Phase 8 clicks the slider's handle, and phase 9 then sends one Left key per tick while the
// rounded value is above 40. From 55, steps of 5 would need three presses and steps of 1 fifteen.
// Steps of 10 would go 45, 35 and fail, so the slider's step must be able to land on 40.
TEST_F(HostSystemInformationTest, VolumeIsReadAndSetThroughTheProgram)
{
    EXPECT_EQ(host->check("volume.read"), "55 %");
    EXPECT_EQ(host->check("volume.shown"), "40 %");
    // Reads what the program stored, so the test does not rest on the slider's text alone. The
    // page could show 40 % without the value ever having reached the program.
    QFile level(volumeProgram + ".level");
    ASSERT_TRUE(level.open(QIODevice::ReadOnly));
    EXPECT_EQ(level.readAll(), QByteArray("40\n"));
}

// The script turns watching on, writes a line through LoggerModel.log and looks for it among the
// children of the list on the page. It sends the line only after isWatching has become true, so
// that the line falls within the watched time.
TEST_F(HostSystemInformationTest, SystemLogPageShowsLinesWhileWatching)
{
    EXPECT_EQ(host->check("watching.before"), "false");
    // Once watching, the same button offers to stop. The script clicks it again before it leaves
    // the page.
    EXPECT_EQ(host->check("watch.text"), "Stop");
    // The script replaces the parts that vary before it prints the line: the clock time becomes
    // "<time>", and whatever stands between "[Ecs]" and the last "() " becomes "...". So
    // "10:20:30.123  W: [Ecs] f() a line" turns into "<time>  W: [Ecs] ... a line". The level 3
    // given to log appears as "W".
    EXPECT_EQ(host->check("traced"), "<time>  W: [Ecs] ... a line while the page watches");
    EXPECT_EQ(host->check("shot.log"), "true");
}

TEST_F(HostSystemInformationTest, UnitsPageShowsZoneGnssTimeAndZonesByRegion)
{
    // The zone depends on the machine, so the script itself compares the text with the model's
    // zone name followed by its description in parentheses and prints only the outcome. It first
    // waits until the text is no longer empty.
    EXPECT_EQ(host->check("zone"), "true");
    // No GNSS receiver in this run.
    EXPECT_EQ(host->check("gnss"), "N/D");
    // Both regions must be in the list. The script then selects "Europe", on which the next check
    // depends.
    EXPECT_EQ(host->check("regions"), "true");
    // Looked up after the region was set to "Europe", which shows that the city list offers a city
    // of the selected region. The script leaves the dialog through its cancel button.
    EXPECT_EQ(host->check("berlin"), "true");
    EXPECT_EQ(host->check("shot.zones"), "true");
}

} // namespace
