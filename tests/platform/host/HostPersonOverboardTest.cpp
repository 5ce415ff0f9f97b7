/*
 * Runs the host twice on one configuration root: once to mark a person overboard by a click, and
 * once more to see the mark return and end it through the dialog. Both runs happen in the suite's
 * set-up, before any test, and the tests only judge what was kept. Values of the first run are
 * copied into static members before the second starts, while those of the second are read from the
 * host object itself. The stored ecs.json is read after each run, so that its contents can be
 * compared across the restart.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "DrivenHost.h"

namespace {

// The QML shared by both drivers: finding items, the alert list, reporting.
const char* const kCommon = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    readonly property double startedAt: Date.now()
    function alerts() {
        var out = []
        for (var r = 0; r < AlertModel.rowCount(); ++r)
            out.push(AlertModel.data(AlertModel.index(r, 0), 259) + "|" + AlertModel.data(AlertModel.index(r, 0), 257))
        return out.join(";")
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function shipText() {
        return OwnShip.position().latitude.toFixed(7) + "," + OwnShip.position().longitude.toFixed(7)
    }
    function giveUp() {
        if (driver.phase < 9 && Date.now() - driver.startedAt > 120000) {
            driver.check("gave.up", "in phase " + driver.phase)
            console.log("DONE")
            driver.phase = 9
            return true
        }
        return false
    }
)";

// The first run: without a position the button asks for one; with the scenario's fix it marks
// the person overboard at the ship.
const char* const kActivate = R"(
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.giveUp())
                return
            var button = Driver.item("buttonMOB")
            if (!button || typeof SARModel === "undefined" || !SARModel.isOwnShipPositionValid())
                return
            if (driver.phase === 0) {
                driver.check("before", SARModel.isMOBActive)
                // The voyage goes on: the mark is where the ship was at the click, which a fix
                // arriving during the click may move between these two readings.
                driver.check("ship", driver.shipText())
                if (!Driver.click(button))
                    return
                driver.check("ship.after.click", driver.shipText())
                driver.phase = 1
            } else if (driver.phase === 1) {
                if (!SARModel.isMOBActive || driver.alerts().indexOf("Person overboard") < 0)
                    return
                driver.check("active", SARModel.isMOBActive)
                driver.check("alerts", driver.alerts())
                driver.check("button.checked", button.checked)
                driver.check("shot", Driver.screenshot("%SHOTS%/mob_mark_at_own_ship.png"))
                console.log("DONE")
                driver.phase = 9
            }
        }
    }
}
)";

// The second run on the same configuration: person overboard is back; the button's dialog
// ends it.
const char* const kRestart = R"(
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.giveUp())
                return
            var button = Driver.item("buttonMOB")
            if (!button || typeof SARModel === "undefined")
                return
            if (driver.phase === 0) {
                if (!SARModel.isMOBActive || driver.alerts().indexOf("Person overboard") < 0)
                    return
                driver.check("restored", SARModel.isMOBActive)
                driver.check("restored.alerts", driver.alerts())
                driver.check("restored.shot", Driver.screenshot("%SHOTS%/mob_restored_after_restart.png"))
                if (Driver.click(button))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                var dialog = Driver.item("pobDialog")
                if (!dialog || !dialog.visible)
                    return
                driver.check("dialog", dialog.title)
                driver.check("dialog.shot", Driver.screenshot("%SHOTS%/mob_deactivate_question.png"))
                var yes = null
                var stack = [dialog]
                while (stack.length > 0 && !yes) {
                    var item = stack.pop()
                    if (item.objectName === "applyButton")
                        yes = item
                    for (var i = 0; i < item.children.length; ++i)
                        stack.push(item.children[i])
                }
                driver.check("yes", yes ? yes.text : "none")
                if (!yes || !Driver.click(yes))
                    return
                driver.phase = 2
            } else if (driver.phase === 2) {
                if (SARModel.isMOBActive)
                    return
                driver.check("ended", !SARModel.isMOBActive)
                console.log("DONE")
                driver.phase = 9
            }
        }
    }
}
)";

// Returns the first ecs.json below `root` that can be opened, parsed as an object. With no such
// file, or with text that is not a JSON object, the result is an empty object, in which every key
// looks up as undefined.
QJsonObject ecsFile(const QString& root)
{
    // The search goes through all subfolders, so the tests need not know where below its root the
    // host keeps the file.
    QDirIterator it(root, {"ecs.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            return QJsonDocument::fromJson(file.readAll()).object();
        }
    }
    return {};
}

// GoogleTest makes a new fixture object for each test, so whatever the two runs leave behind is
// held in static members. The tests change nothing in the host and depend on the set-up, not on
// each other.
class HostPersonOverboardTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Nothing is asserted here: how each run ended
    // is stored, and the test that belongs to it reports the failure with the output.
    static void SetUpTestSuite()
    {
        // Lives until the suite is torn down, because the tests still ask it for checks, output
        // and picture paths.
        host = new ecs_test::DrivenHost;
        // The time limits are staggered. A stuck driver gives up after 120 s and reports its
        // phase, the wait below lasts 150 s, and the host quits by itself at 200 s, so the most
        // telling report comes first.
        const QStringList arguments{"--scenario", ECS_SCENARIO, "--quit-after", "200"};
        // kCommon opens an Item and leaves it unclosed; the second piece adds the Timer and the
        // closing brace. They form valid QML only together and in this order.
        host->start(ECS_HOST_PROGRAM, QString(kCommon) + kActivate, arguments);
        // The driver prints DONE when it gives up as well, so a completed wait does not yet mean
        // success. The tests check "gave.up" for that.
        activated = host->waitDone(150000);
        first = host->tail();
        ship = QString::fromStdString(host->check("ship"));
        shipAfterClick = QString::fromStdString(host->check("ship.after.click"));
        // Has to be read before the second run, whose driver ends the alarm and thereby changes
        // the stored state.
        fileAfterActivation = ecsFile(host->configRoot());
        firstRun.clear();
        // Every name that the first test looks up in firstRun must be listed here. For a missing
        // one operator[] would quietly supply an empty string.
        for (const char* name : {"before", "active", "alerts", "button.checked", "shot", "gave.up"}) {
            firstRun[name] = host->check(name);
        }
        // The same host object is used again, since the second driver waits for the alarm that the
        // first run left in the configuration.
        host->start(ECS_HOST_PROGRAM, QString(kCommon) + kRestart, arguments);
        restarted = host->waitDone(150000);
        fileAfterEnd = ecsFile(host->configRoot());
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool activated = false;
    static inline bool restarted = false;
    // End of the first run's output, kept for failure messages, since host->tail() belongs to the
    // second run by the time the tests start.
    static inline std::string first;
    // Own ship's position just before the click, as "latitude,longitude" with seven decimals;
    // shipAfterClick is the same reading just after it.
    static inline QString ship;
    static inline QString shipAfterClick;
    static inline std::map<std::string, std::string> firstRun;
    static inline QJsonObject fileAfterActivation;
    static inline QJsonObject fileAfterEnd;
};

TEST_F(HostPersonOverboardTest, TheButtonMarksThePersonAtTheShipAndRaisesThePobAlarm)
{
    ASSERT_TRUE(activated) << first;
    EXPECT_EQ(firstRun["gave.up"], "<none>") << first;
    EXPECT_EQ(firstRun["before"], "false");
    EXPECT_EQ(firstRun["active"], "true");
    EXPECT_EQ(firstRun["button.checked"], "true");
    // The driver joins the alerts as "text|number" with semicolons. Searching for the one entry
    // lets other alerts stand in the list beside it.
    EXPECT_NE(firstRun["alerts"].find("Person overboard|2"), std::string::npos) << firstRun["alerts"];
    EXPECT_EQ(firstRun["shot"], "true");
    EXPECT_GT(QFileInfo(host->shot("mob_mark_at_own_ship")).size(), 0);

    // Going through QVariant accepts the value whether the file stores it as a JSON boolean, a
    // number or a string; the same holds for the coordinates below.
    EXPECT_EQ(fileAfterActivation.value("MOB_ACTIVE").toVariant().toBool(), true);
    const double markLat = fileAfterActivation.value("MOB_LAT").toVariant().toDouble();
    const double markLon = fileAfterActivation.value("MOB_LON").toVariant().toDouble();
    const auto isMarkedAt = [&](const QString& position) {
        const QStringList at = position.split(',');
        return at.size() == 2 && std::abs(markLat - at[0].toDouble()) < 1e-6 && std::abs(markLon - at[1].toDouble()) < 1e-6;
    };
    // Latitude and longitude must both agree with the same reading; one taken from each does not
    // pass.
    EXPECT_TRUE(isMarkedAt(ship) || isMarkedAt(shipAfterClick))
        << "mark " << markLat << "," << markLon << "; ship before the click " << ship.toStdString() << ", after it "
        << shipAfterClick.toStdString();
}

// Reads the checks straight from the host object, which now holds the second run. Only the
// latitude comparison at the end needs something kept from the first.
TEST_F(HostPersonOverboardTest, ARestartBringsItBackAndTheDialogEndsIt)
{
    ASSERT_TRUE(restarted) << host->tail();
    EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
    EXPECT_EQ(host->check("restored"), "true");
    // The driver reports this before its first click, so the alert comes from the restored state
    // and not from a new activation.
    EXPECT_NE(host->check("restored.alerts").find("Person overboard|2"), std::string::npos) << host->check("restored.alerts");
    EXPECT_EQ(host->check("dialog"), "Deactivate POB?");
    // The driver finds the button by walking down the dialog's children to the objectName
    // "applyButton", and prints "none" if there is no such item.
    EXPECT_EQ(host->check("yes"), "Yes");
    EXPECT_EQ(host->check("ended"), "true");
    EXPECT_EQ(fileAfterEnd.value("MOB_ACTIVE").toVariant().toBool(), false);
    // The two JSON values are compared as stored, without conversion or tolerance, so ending the
    // alarm must leave the latitude exactly as the first run wrote it.
    EXPECT_EQ(fileAfterEnd.value("MOB_LAT"), fileAfterActivation.value("MOB_LAT")) << "the last position stays";
}

} // namespace
