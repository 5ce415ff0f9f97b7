#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "DrivenHost.h"
#include "TestUtils.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace {

// With the on-screen keyboard switched on and the X keyboard in its Russian group, a field
// that takes the focus opens the keyboard on the Russian page; its keys type into the field,
// the language key turns to English, shift types a capital, "?123" shows the figures, and the
// close key hides the keyboard.
const char* const kHostVirtualKeyboardDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    property double phaseAt: Date.now()
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { driver.phase += 1; driver.phaseAt = Date.now() }
    function shown(name) { var i = Driver.item(name); return i && i.visible ? i : null }
    function press(name) { var key = driver.shown(name); return key !== null && Driver.click(key) }
    TextInput {
        id: field
        objectName: "driverField"
        x: 400; y: 300; width: 300; height: 40
        font.pixelSize: 24
        color: "yellow"
        onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
    }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            var scene = Driver.item("main")
            if (driver.phase < 8 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 8
                return
            }
            if (driver.phase === 0) {
                if (!scene || !(scene.sceneScale() > 0) || Date.now() - driver.startedAt < 3000)
                    return
                driver.check("hidden.before", driver.shown("virtualKeyboard") === null)
                Settings.ECS.setSetting(EcsSettings.SYSTEM_VIRTUALKBD, true, false)
                field.forceActiveFocus()
                driver.next()
            } else if (driver.phase === 1) {
                if (!driver.shown("virtualKeyboard") || !driver.shown("kbdRus") || Date.now() - driver.phaseAt < 1000)
                    return
                driver.check("page.first", "russian")
                driver.check("shot.russian", Driver.screenshot("%SHOTS%/keyboard_russian.png"))
                driver.press("kbdKey_ж")
                driver.next()
            } else if (driver.phase === 2) {
                if (field.text !== "ж")
                    return
                driver.check("typed.russian", field.text)
                driver.press("kbdKey_language")
                driver.next()
            } else if (driver.phase === 3) {
                if (!driver.shown("kbdEng"))
                    return
                driver.check("page.after.language", "english")
                driver.press("kbdKey_shift")
                driver.press("kbdKey_q")
                driver.next()
            } else if (driver.phase === 4) {
                if (field.text !== "жQ")
                    return
                driver.check("typed.shifted", field.text)
                driver.press("kbdKey_?123")
                driver.next()
            } else if (driver.phase === 5) {
                if (!driver.shown("kbdFigureSign"))
                    return
                driver.check("figures.typed.nothing", field.text)
                driver.press("kbdKey_7")
                driver.next()
            } else if (driver.phase === 6) {
                if (field.text !== "жQ7")
                    return
                driver.check("typed.figure", field.text)
                driver.press("kbdKey_close")
                driver.next()
            } else if (driver.phase === 7) {
                if (driver.shown("virtualKeyboard"))
                    return
                driver.check("closed", "true")
                console.log("DONE")
                driver.phase = 8
            }
        }
    }
}
)";

void setLayoutInRussian()
{
    QProcess tool;
    tool.start("setxkbmap", {"-layout", "us,ru", "-option", "", "-option", "grp:alt_shift_toggle"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XkbLockGroup(display, XkbUseCoreKbd, 1);
    XFlush(display);
    XCloseDisplay(display);
}

class HostVirtualKeyboardTest : public ecs_test::DrivenHostSuite<HostVirtualKeyboardTest> {
protected:
    static void SetUpTestSuite()
    {
        setLayoutInRussian();
        startHost(ECS_HOST_PROGRAM, kHostVirtualKeyboardDriver, {"--quit-after", "200"});
    }
};

TEST_F(HostVirtualKeyboardTest, AFocusedFieldOpensTheKeyboardInTheServersLayout)
{
    EXPECT_EQ(host->check("hidden.before"), "true");
    EXPECT_EQ(host->check("page.first"), "russian");
    EXPECT_EQ(host->check("typed.russian"), "ж");
    EXPECT_GT(QFileInfo(host->shot("keyboard_russian")).size(), 0);
}

TEST_F(HostVirtualKeyboardTest, TheKeysSwitchLayoutShiftAndPage)
{
    EXPECT_EQ(host->check("page.after.language"), "english");
    EXPECT_EQ(host->check("typed.shifted"), "жQ");
    EXPECT_EQ(host->check("figures.typed.nothing"), "жQ");
    EXPECT_EQ(host->check("typed.figure"), "жQ7");
}

TEST_F(HostVirtualKeyboardTest, TheCloseKeyHidesTheKeyboard)
{
    EXPECT_EQ(host->check("closed"), "true");
}

} // namespace
