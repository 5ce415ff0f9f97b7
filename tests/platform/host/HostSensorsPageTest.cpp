/*
 * Drives the running program through its sensor settings pages and checks what it showed. A QML
 * driver polls the user interface, clicks its way on and logs its observations as CHECK lines with
 * a name and a value. Each fixture runs its own driver once, before its first test, and the tests
 * then compare the recorded results, so their order does not matter but they share one run and its
 * failures. The first run replays a capture and edits sensors; the second plays a scenario and
 * looks at the differences between sensors. A new expectation needs a check of the same name in
 * the driver.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// The way a maintainer reaches the sensors: main menu, "Settings", "System", "Sensors", then the
// password for the service privileges. Adds a sensor, switches AIS1 off, opens GPS1 while a
// capture is replayed and cycles its monitor's views, and goes back to the list. Then the
// gyro's sentences (the heading rules and the INS), and GPS1 renamed and saved.
const char* const kHostSensorsPageDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double phaseAt: Date.now()
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { phase += 1; phaseAt = Date.now() }
    function waited(ms) { return Date.now() - phaseAt > ms }
    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var children = item.contentItem !== undefined && item.children.length === 0 ? [item.contentItem] : item.children
        for (var i = 0; i < children.length; ++i) {
            var found = find(children[i], name)
            if (found)
                return found
        }
        return null
    }
    function shown(name) { var i = Driver.item(name); return i !== null && i.visible }
    function rowsOf(model) {
        var out = []
        for (var r = 0; r < model.rowCount(); ++r) {
            var index = model.index(r, 0)
            out.push(model.data(index, 262) + ":" + model.data(index, 261))
        }
        return out.join(" ")
    }
    // The newest line shown: the view keeps to its end.
    function lastLine() {
        var lines = Driver.item("monitorLines")
        var item = lines && lines.count > 0 ? lines.itemAtIndex(lines.count - 1) : null
        return item ? String(item.text) : "<missing>"
    }
    // Scrolls the list to a sensor's row, as the maintainer would, and gives its control.
    function control(prefix, id) {
        var model = SensorsSettings
        for (var r = 0; r < model.rowCount(); ++r) {
            if (model.data(model.index(r, 0), 262) === id)
                Driver.item("devicesListView").positionViewAtIndex(r, ListView.Contain)
        }
        return Driver.item(prefix + id)
    }
    function sentences() { return SensorsSettings.editSensorSentences.join(" ") }
    // Scrolls the sentence list to the box, as the maintainer would, and gives it.
    function sentenceBox(name) {
        var box = Driver.item(name)
        var view = Driver.item("sentencesView")
        if (box && view)
            view.contentY = Math.max(0, Math.min(box.mapToItem(view.contentItem, 0, 0).y - 4,
                                                 view.contentHeight - view.height))
        return box
    }
    function namesOf(model) {
        var out = []
        for (var r = 0; r < model.rowCount(); ++r)
            out.push(model.data(model.index(r, 0), 258))
        return out.join(",")
    }
    function monitorLines() {
        var lines = Driver.item("monitorLines")
        return lines ? lines.count : -1
    }
    Timer { interval: 250; repeat: true; running: true; onTriggered: driver.step() }
    function step() {
        if (phase < 40 && Date.now() - startedAt > 150000) {
            check("gave.up", "in phase " + phase)
            console.log("DONE")
            phase = 40
            return
        }
        if (phase === 0) {
            if (!shown("buttonMenu"))
                return
            if (Driver.click(Driver.item("buttonMenu")))
                next()
        } else if (phase === 1) {
            var menu = Driver.item("menuWidget")
            if (!menu || menu.opacity < 1.0)
                return
            if (Driver.click(Driver.item("buttonSettings")))
                next()
        } else if (phase === 2) {
            if (!shown("settingsTile_System") || !waited(500))
                return
            if (Driver.click(Driver.item("settingsTile_System")))
                next()
        } else if (phase === 3) {
            if (!shown("settingsTile_Sensors") || !waited(500))
                return
            if (Driver.click(Driver.item("settingsTile_Sensors")))
                next()
        } else if (phase === 4) {
            if (!shown("devicesList") || !shown("sensorRow_GPS1") || !waited(1000))
                return
            check("list.rows", rowsOf(SensorsSettings))
            check("list.sectionPosition", Driver.item("sensorSection_0") ? Driver.item("sensorSection_0").text : "<missing>")
            check("list.gpsPort", Driver.item("sensorPort_GPS1").text)
            check("list.gyroPort", Driver.item("sensorPort_GYRO1").text)
            check("list.switchLocked", Driver.item("sensorSwitch_AIS1").enabled)
            check("list.menuBack", shown("settingsBackButton"))
            check("shot.list", Driver.screenshot("%SHOTS%/sensors_list.png"))
            if (Driver.click(Driver.item("servicePrivilegesButton")))
                next()
        } else if (phase === 5) {
            if (!shown("adminPassDialog") || !waited(500))
                return
            var dialog = Driver.item("adminPassDialog")
            find(dialog, "passwordField").text = "Tuvrek=5"
            check("password.confirmed", dialog.confirmed)
            check("password.apply", Driver.click(find(dialog, "applyButton")))
            next()
        } else if (phase === 6) {
            if (!Gui.isAdminPrivilegesEnabled || shown("adminPassDialog") || !waited(500))
                return
            check("privileges.button", Driver.item("servicePrivilegesButton").text)
            if (Driver.click(Driver.item("addSensorBox")))
                next()
        } else if (phase === 7) {
            var box = Driver.item("addSensorBox")
            if (!box.popup.opened || !waited(800))
                return
            check("add.offered", box.model.join(","))
            check("shot.add", Driver.screenshot("%SHOTS%/sensors_add_list.png"))
            var popupList = box.popup.contentItem
            var at = box.model.indexOf("Echo")
            popupList.positionViewAtIndex(at, ListView.Center)
            var entry = popupList.itemAtIndex(at)
            check("add.clicked", entry ? Driver.click(entry) : "<missing>")
            next()
        } else if (phase === 8) {
            if (!shown("sensorRow_ECHO2") && !waited(5000))
                return
            check("add.rows", rowsOf(SensorsSettings))
            next()
        } else if (phase === 9) {
            var aisSwitch = control("sensorSwitch_", "AIS1")
            if (!waited(800))
                return
            check("shot.afterAdd", Driver.screenshot("%SHOTS%/sensors_list_added.png"))
            if (Driver.click(aisSwitch))
                next()
        } else if (phase === 10) {
            if (ExternalDevices.isAisAvailable && !waited(5000))
                return
            check("switch.rows", rowsOf(SensorsSettings))
            check("switch.aisAvailable", ExternalDevices.isAisAvailable)
            if (Driver.click(control("sensorSettings_", "GPS1")))
                next()
        } else if (phase === 11) {
            if (!shown("sensorPage") || monitorLines() < 3)
                return
            check("edit.lists", SensorsSettings.getFormatedMonitor().length + " " + SensorsSettings.getSortMonitor().length + " " + SensorsSettings.getRawMonitor().length)
            check("edit.menuBack", shown("settingsBackButton"))
            check("edit.viewButton", Driver.item("monitorViewButton").text)
            check("edit.formatted", lastLine().charAt(0))
            check("shot.formatted", Driver.screenshot("%SHOTS%/sensor_monitor_as_is.png"))
            if (Driver.click(Driver.item("monitorViewButton")))
                next()
        } else if (phase === 12) {
            if (monitorLines() < 1 || !waited(2500))
                return
            check("edit.sortedButton", Driver.item("monitorViewButton").text)
            check("edit.sortedTime", /^\d\d:\d\d:\d\d \$/.test(lastLine()))
            check("shot.sorted", Driver.screenshot("%SHOTS%/sensor_monitor_sorted.png"))
            if (Driver.click(Driver.item("monitorViewButton")))
                next()
        } else if (phase === 13) {
            if (monitorLines() < 1 || !waited(1500))
                return
            check("edit.rawButton", Driver.item("monitorViewButton").text)
            var raw = lastLine()
            check("edit.rawEnd", raw.substr(raw.length - 8))
            check("shot.raw", Driver.screenshot("%SHOTS%/sensor_monitor_raw.png"))
            if (Driver.click(Driver.item("sensorBackButton")))
                next()
        } else if (phase === 14) {
            if (!shown("devicesList") && !waited(5000))
                return
            check("back.list", shown("devicesList") + " " + shown("settingsBackButton") + " " + SensorsSettings.getFormatedMonitor().length)
            if (Driver.click(control("sensorSettings_", "GYRO1")))
                next()
        } else if (phase === 15) {
            if (!shown("sensorPage") || !Driver.item("sentenceOn_HDG") || !waited(1000))
                return
            check("gyro.before", sentences())
            // HDG is on: off, then on again.
            if (Driver.click(sentenceBox("sentenceOn_HDG")))
                next()
        } else if (phase === 16) {
            if (!waited(600))
                return
            if (Driver.click(sentenceBox("sentenceOn_HDG")))
                next()
        } else if (phase === 17) {
            if (!waited(600))
                return
            check("gyro.afterHdg", sentences())
            if (Driver.click(sentenceBox("sentenceOn_NSR*")))
                next()
        } else if (phase === 18) {
            if (!waited(800))
                return
            check("gyro.insName", Driver.item("sensorNameField").text)
            check("gyro.insNotice", shown("insNotice"))
            check("gyro.afterIns", sentences())
            check("shot.gyro", Driver.screenshot("%SHOTS%/sensor_gyro_ins.png"))
            if (Driver.click(sentenceBox("sentenceOn_NSR*")))
                next()
        } else if (phase === 19) {
            if (!waited(800))
                return
            check("gyro.nameBack", Driver.item("sensorNameField").text)
            check("gyro.afterInsOff", sentences())
            if (Driver.click(Driver.item("sensorBackButton")))
                next()
        } else if (phase === 20) {
            if (!shown("devicesList") || !waited(800))
                return
            if (Driver.click(control("sensorSettings_", "GPS1")))
                next()
        } else if (phase === 21) {
            if (!shown("sensorPage") || !Driver.item("sensorNameField") || !waited(1000))
                return
            check("gps.port", Driver.item("sensorPortBox").currentText + " " + Driver.item("serialPathBox").currentText)
            check("gps.talkers", Driver.item("sensorTalkersField").text)
            Driver.item("sensorNameField").text = "Bridge GPS"
            check("shot.gpsEdit", Driver.screenshot("%SHOTS%/sensor_gps_edit.png"))
            if (Driver.click(Driver.item("sensorSaveButton")))
                next()
        } else if (phase === 22) {
            if (namesOf(SensorsSettings).indexOf("Bridge GPS") < 0 && !waited(5000))
                return
            check("gps.saved", namesOf(SensorsSettings))
            check("gps.stillEditing", shown("sensorPage"))
            Driver.click(Driver.item("sensorBackButton"))
            console.log("DONE")
            next()
        }
    }
}
)";

// Runs the sensor pages driver once and keeps its host for the tests. The driver is a chain of
// phases stepped by a 250 ms timer: a phase returns early until its items are shown, and where
// next() depends on Driver.click, a click that did not land is tried again at the next tick. Later
// phases build on earlier ones. The AIS switch, for example, is locked until the privileges have
// been unlocked, so phases cannot be reordered freely.
class HostSensorsPageTest : public ::testing::Test {
protected:
    // gtest calls this before the first test of the suite, also when a filter picks a single test,
    // so even one test costs the whole driver run.
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        // The replay feeds the monitor phases: phase 11 stays where it is until three lines have
        // arrived. ECS_NMEA_DATA is joined to the file name by literal concatenation, so the macro
        // has to expand to a string literal.
        host->start(ECS_HOST_PROGRAM, kHostSensorsPageDriver,
                    {"--replay", ECS_NMEA_DATA "/plotter-ijsselmeer.log", "--replay-speed", "1", "--quit-after", "200"});
        // The time limits are staggered. The driver gives up 150000 ms after its start and still
        // logs DONE, before the 180000 given here run out, so a stuck phase is reported with its
        // number instead of ending in a bare timeout. Change the two together.
        finished = host->waitDone(180000);
    }
    // Called after the last test of the suite. The host has to live until then, because the tests
    // read its checks, its pictures and its tail.
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test compares
        // values of a run that did not reach DONE.
        ASSERT_TRUE(finished) << host->tail();
        // DONE is logged on giving up too, so finished alone does not mean success. The driver
        // logs gave.up only when its time is over, for example "in phase 11" if no monitor lines
        // came. This check is not fatal, so the body still runs and shows which values differ.
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
    }

    // Static because gtest makes a new fixture object for each test, while the run has to outlast
    // them all.
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

// These values were taken in phase 4, before the privileges were unlocked and before a sensor was
// added or switched.
TEST_F(HostSensorsPageTest, ListsTheManagersSensorsInTypeSectionsWithTheirPorts)
{
    // rowsOf joins roles 262 and 261 of a row as id and on state, so GPS1:true is a sensor that is
    // switched on. The comparison is exact and therefore also fixes the order of the rows, which
    // is the order of the types in the add list: position, heading, AIS, echo and so on.
    EXPECT_EQ(host->check("list.rows"), "GPS1:true GPS2:true GYRO1:true AIS1:true ECHO1:true ARPA1:true BAM1:false "
                                        "LOG1:true BNWAS1:false VDR1:false WIND1:true");
    EXPECT_EQ(host->check("list.sectionPosition"), "Position");
    // The port text depends on the kind of port: a serial sensor lists its line settings, the gyro
    // below its network address and port number.
    EXPECT_EQ(host->check("list.gpsPort"),
              "COM port | Mode: 422 | TTY-Port: /dev/ttyS0 | Speed: 4800 | Bits: 8 | Parity: None | Stop bits: 1");
    EXPECT_EQ(host->check("list.gyroPort"), "61162-450 | IP: 239.192.0.4 | Port: 60004");
    // The driver logs the switch's enabled property under this name, so "false" is the locked
    // state.
    EXPECT_EQ(host->check("list.switchLocked"), "false");
    EXPECT_EQ(host->check("list.menuBack"), "true");
    EXPECT_EQ(host->check("shot.list"), "true");
    // The picture must also be on disk with some content. The name given here has to match the one
    // in the driver, without the path and the .png.
    EXPECT_TRUE(QFileInfo(host->shot("sensors_list")).size() > 0);
}

// Covers phases 5 to 8: the password dialog is filled in and applied, the box's popup is opened
// and Echo is chosen. The driver scrolls the popup to the entry first, because a ListView creates
// items only around its visible part and itemAtIndex gives null for the others.
TEST_F(HostSensorsPageTest, PrivilegesUnlockAddingWithoutTheIns)
{
    EXPECT_EQ(host->check("privileges.button"), "Cancel privileges");
    // The box's model joined with commas, so the order counts too. The INS is not offered as a
    // type; it is reached by ticking NSR* on a heading sensor, as the heading test shows.
    EXPECT_EQ(host->check("add.offered"), "Position,Heading,AIS,Echo,ARPA,BAM,Speed Log,BNWAS,Pelorus,VDR,Routes,"
                                          "DSC Radio,NAVTEX,Weather,SFI Transmitter");
    // Reads "<missing>" if the popup had no item for Echo, otherwise the result of the click on
    // it.
    EXPECT_EQ(host->check("add.clicked"), "true");
    // ECHO1 is there from the start, so the new sensor becomes ECHO2, and it starts switched off.
    // Phase 8 waits about five seconds for its row and then logs the rows anyway, so a sensor that
    // was not added fails here with the list in the message instead of using up the driver's time.
    EXPECT_NE(host->check("add.rows").find("ECHO2:false"), std::string::npos) << host->check("add.rows");
}

// Phase 9 clicks the switch and phase 10 waits for the availability to change, or about five
// seconds, before it reads the rows. control() scrolls the list to the sensor first, since a row
// outside the visible part may have no item to click.
TEST_F(HostSensorsPageTest, ASwitchedOffAisTakesItsPageAway)
{
    // Searched for instead of comparing the whole list, which by now also holds the added ECHO2.
    EXPECT_NE(host->check("switch.rows").find("AIS1:false"), std::string::npos) << host->check("switch.rows");
    EXPECT_EQ(host->check("switch.aisAvailable"), "false");
}

// Phases 11 to 14 open GPS1, press the view button twice and go back. The waits after a press
// leave time for lines to reach the newly chosen view before its last one is read.
TEST_F(HostSensorsPageTest, TheSensorPageMonitorsTheReplayedLinesInThreeViews)
{
    // While a sensor is open the settings menu's back button is hidden; the driver leaves the page
    // by sensorBackButton instead.
    EXPECT_EQ(host->check("edit.menuBack"), "false");
    // The button names the view that the next press brings, not the one on show: it reads Sorted
    // over the lines as they are, Raw over the sorted ones and As is over the raw ones, which
    // closes the circle.
    EXPECT_EQ(host->check("edit.viewButton"), "Sorted");
    EXPECT_EQ(host->check("edit.formatted"), "$");
    EXPECT_EQ(host->check("edit.sortedButton"), "Raw");
    // The time differs from run to run, so the driver matches the line against a pattern and logs
    // the outcome. A line that begins like 12:34:56 $ gives true.
    EXPECT_EQ(host->check("edit.sortedTime"), "true");
    EXPECT_EQ(host->check("edit.rawButton"), "As is");
    // The raw view spells control bytes out as text. The driver cuts off the last eight
    // characters, just the length of \x0D\x0A written out, and the doubled backslashes here stand
    // for the visible ones.
    EXPECT_EQ(host->check("edit.rawEnd"), "\\x0D\\x0A");
    // Three values in one check: the list is shown, the menu's back button is shown again, and the
    // formatted monitor holds no lines once the page has been left.
    EXPECT_EQ(host->check("back.list"), "true true 0");
}

// Phases 15 to 19 click sentence boxes on GYRO1's page and leave by the back button without
// pressing save. sentenceBox() scrolls a box into view before it is clicked, and the driver pauses
// 600 or 800 ms after a click before it goes on.
TEST_F(HostSensorsPageTest, HeadingSentenceRulesAndTheIns)
{
    // An entry reads name;on;checksum check, so HDG;t;t is on with its check and HCR;f;f is off.
    // The two clicks on HDG that follow also leave HDT and THS switched off, while HDM and ROT
    // keep t;t.
    EXPECT_EQ(host->check("gyro.before"), "HCR;f;f HDG;t;t HDM;t;t HDT;t;t NSR*;f;f ROT;t;t THS;t;t VDO;f;f VHW;f;f");
    // Switched off and on again, HDG comes back without its checksum check.
    EXPECT_EQ(host->check("gyro.afterHdg"), "HCR;f;f HDG;t;f HDM;t;t HDT;f;f NSR*;f;f ROT;t;t THS;f;f VDO;f;f VHW;f;f");
    // Ticking NSR* turns the gyro into the INS: the name field changes, a notice appears and the
    // other sentences go off, including HDM and ROT, which the HDG clicks had left on.
    EXPECT_EQ(host->check("gyro.insName"), "INS");
    EXPECT_EQ(host->check("gyro.insNotice"), "true");
    EXPECT_EQ(host->check("gyro.afterIns"), "HCR;f;f HDG;f;f HDM;f;f HDT;f;f NSR*;t;f ROT;f;f THS;f;f VDO;f;f VHW;f;f");
    // The field had been overwritten with INS, so the earlier name must have been kept somewhere
    // to come back when the tick is taken away.
    EXPECT_EQ(host->check("gyro.nameBack"), "GYRO1");
    // Compared with the state after the HDG clicks, not with gyro.before. Leaving the INS brings
    // back the selection that stood just before NSR* was ticked, so HDG stays without its checksum
    // check and HDT and THS stay off.
    EXPECT_EQ(host->check("gyro.afterInsOff"), host->check("gyro.afterHdg"));
}

// Phases 20 to 22 open GPS1 again from the list, write a new name into its field and save.
TEST_F(HostSensorsPageTest, ARenamedSensorIsSavedAndItsPageStays)
{
    // The current texts of two boxes joined with a space: the kind of port and the serial path.
    // The path is the one that GPS1's row showed in the list.
    EXPECT_EQ(host->check("gps.port"), "Serial /dev/ttyS0");
    EXPECT_EQ(host->check("gps.talkers"), "GP");
    // namesOf joins role 258 of the rows, which is separate from the id in role 262. Looking for
    // both names in one string checks the place as well as the name: the renamed sensor still
    // stands directly before GPS2.
    EXPECT_NE(host->check("gps.saved").find("Bridge GPS,GPS2"), std::string::npos) << host->check("gps.saved");
    // Read before the driver presses the back button, so it shows that saving does not close the
    // page.
    EXPECT_EQ(host->check("gps.stillEditing"), "true");
}

// The bundled voyage, as `make run` starts it: the second receiver's difference to the first in
// its row, and its position marked on the chart.
const char* const kDiscrepancyDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double phaseAt: Date.now()
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { phase += 1; phaseAt = Date.now() }
    function waited(ms) { return Date.now() - phaseAt > ms }
    function shown(name) { var i = Driver.item(name); return i !== null && i.visible }
    function control(prefix, id) {
        var model = SensorsSettings
        for (var r = 0; r < model.rowCount(); ++r) {
            if (model.data(model.index(r, 0), 262) === id)
                Driver.item("devicesListView").positionViewAtIndex(r, ListView.Contain)
        }
        return Driver.item(prefix + id)
    }
    Timer { interval: 250; repeat: true; running: true; onTriggered: driver.step() }
    function step() {
        if (phase < 40 && Date.now() - startedAt > 150000) {
            check("gave.up", "in phase " + phase)
            console.log("DONE")
            phase = 40
            return
        }
        if (phase === 0) {
            if (!shown("buttonMenu"))
                return
            if (Driver.click(Driver.item("buttonMenu")))
                next()
        } else if (phase === 1) {
            var menu = Driver.item("menuWidget")
            if (!menu || menu.opacity < 1.0)
                return
            if (Driver.click(Driver.item("buttonSettings")))
                next()
        } else if (phase === 2) {
            if (!shown("settingsTile_System") || !waited(500))
                return
            if (Driver.click(Driver.item("settingsTile_System")))
                next()
        } else if (phase === 3) {
            if (!shown("settingsTile_Sensors") || !waited(500))
                return
            if (Driver.click(Driver.item("settingsTile_Sensors")))
                next()
        } else if (phase === 4) {
            if (!shown("devicesList") || !control("sensorRow_", "GPS2"))
                return
            var text = Driver.item("sensorDiscrepancyText_GPS2")
            if (!shown("sensorDiscrepancy_GPS2") || text.text.indexOf("°") < 0 || !waited(1500))
                return
            check("gps2.block", text.text)
            check("gps1.block", shown("sensorDiscrepancy_GPS1"))
            if (Driver.click(control("drMisclosureButton_", "GPS2")))
                next()
        } else if (phase === 5) {
            if (SensorsSettings.showDiscrepancySensorId !== "GPS2" && !waited(5000))
                return
            check("gps2.chosen", SensorsSettings.showDiscrepancySensorId)
            check("gps2.pressed", Driver.item("drMisclosureButton_GPS2").checked)
            check("shot.discrepancy", Driver.screenshot("%SHOTS%/sensors_discrepancy.png"))
            next()
        } else if (phase === 6) {
            // The chart above the page, centred on the mark once the next difference has come.
            if (!waited(2500))
                return
            check("shot.chart", Driver.screenshot("%SHOTS%/sensors_discrepancy_chart.png"))
            // A gyro's and a log's difference as the model announces them, then a list of
            // another length, which leaves what the row shows.
            SensorsSettings.sensorDiscrepancyChanged("GYRO1", [2.25])
            SensorsSettings.sensorDiscrepancyChanged("LOG1", [1.0])
            next()
        } else if (phase === 7) {
            if (!control("sensorDiscrepancyText_", "GYRO1") || !waited(800))
                return
            SensorsSettings.sensorDiscrepancyChanged("GYRO1", [])
            SensorsSettings.sensorDiscrepancyChanged("LOG1", [1.0, 2.0])
            next()
        } else if (phase === 8) {
            if (!waited(800))
                return
            check("gyro1.block", control("sensorDiscrepancyText_", "GYRO1").text)
            check("log1.block", control("sensorDiscrepancyText_", "LOG1").text)
            console.log("DONE")
            next()
        }
    }
}
)";

// Runs the second driver once, over a scenario instead of a capture. It reaches the sensor list by
// the same clicks but does not unlock the privileges, so the difference text and its button have
// to work without them.
class HostSensorDiscrepancyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        // The scenario has to supply two receivers that differ in position. Phase 4 waits until
        // the text in GPS2's row contains a degree sign, and without a difference it would stay
        // there until the time limit.
        host->start(ECS_HOST_PROGRAM, kDiscrepancyDriver, {"--scenario", ECS_SCENARIO, "--quit-after", "200"});
        // Longer than the driver's own 150000 ms, as in the first fixture, so that a stuck phase
        // is named in gave.up.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
    }

    // Separate from the members of the same name in the first fixture, so neither suite reads the
    // other's run.
    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

// Phase 4 scrolls to GPS2 and waits for its difference, phase 5 clicks the button in its row, and
// phase 6 leaves 2500 ms for another difference to arrive before the chart is pictured.
TEST_F(HostSensorDiscrepancyTest, SecondReceiverShowsItsDifferenceAndItsMark)
{
    // A cable is a tenth of a nautical mile, 185.2 m, so 30 m come to 30 / 185.2 = 0.162 and show
    // as 0.16. The text may be in either unit, so both are accepted, and the whole block is
    // printed when a part is not found.
    const std::string block = host->check("gps2.block");
    EXPECT_NE(block.find("LAT:"), std::string::npos) << block;
    EXPECT_NE(block.find("Bearing"), std::string::npos) << block;
    // 30 m, 0.16 cables.
    EXPECT_TRUE(block.find("Distance 0.16 cbl") != std::string::npos || block.find("Distance 30 m") != std::string::npos)
        << block;
    // The difference is measured from the first receiver, so its own row shows no block.
    EXPECT_EQ(host->check("gps1.block"), "false");
    // One click has two effects that are checked apart: the model holds the id of the chosen
    // sensor, and the button in the row stays checked.
    EXPECT_EQ(host->check("gps2.chosen"), "GPS2");
    EXPECT_EQ(host->check("gps2.pressed"), "true");
    EXPECT_EQ(host->check("shot.discrepancy"), "true");
    EXPECT_EQ(host->check("shot.chart"), "true");
}

// The driver calls the model's sensorDiscrepancyChanged itself, with a list of one value for GYRO1
// and for LOG1. After a pause it sends an empty list and a list of two, and reads the rows only
// after that. The texts expected here are therefore those of the first lists: a row takes one
// value and keeps its text when the length is another.
TEST_F(HostSensorDiscrepancyTest, HeadingAndSpeedDifferencesInTheirRows)
{
    // The value sent was 2.25. It is shown with one decimal, and the tie goes up to 2.3.
    EXPECT_EQ(host->check("gyro1.block"), "Misclosure 2.3°");
    // The value sent was 1.0 in knots. It shows as 1.00 kn, or as 1.852 km/h rounded to 1.9,
    // depending on the speed unit in use.
    const std::string log = host->check("log1.block");
    EXPECT_TRUE(log == "Misclosure 1.00 kn" || log == "Misclosure 1.9 km/h") << log;
}

} // namespace
