/*
 * Replays a recorded log into one running console and checks how its navigation panel, shown in
 * two places, follows sensors, settings and manual input. A QML script loaded into the console
 * moves through numbered phases on a 300 ms timer, acts on the items and models it finds, and
 * prints what it sees as named CHECK lines. The tests do not touch the console themselves; they
 * compare those values by name. The order of the phases has to stay, since the colour read in
 * phase 1 is compared in phase 4 and the position kept in phase 7 is compared in phase 8.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Acts on the navigation panel of the side column and on its copy on the "Nav. data" page while
// the log's GNSS, gyro and log send, then switches a manual course on and off, then watches the
// console reckon on once the GNSS falls silent.
const char* const kHostNavigationPanelDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    readonly property double startedAt: Date.now()
    property double phaseAt: Date.now()
    property var side: null
    property var fix: null
    property string sideRmsColor: ""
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
    function part(panel, row, name) { return find(find(panel, "navRow" + row), name) }
    function text(panel, row, name) {
        var item = part(panel, row, name)
        return item ? String(item.text) : "<missing>"
    }
    function visibleOf(item) { return item ? String(item.visible) : "<missing>" }
    // A click on the mouse area of the item.
    function clickIn(item) {
        if (!item)
            return false
        for (var i = 0; i < item.children.length; ++i) {
            if (item.children[i].pressAndHold !== undefined) {
                item.children[i].clicked(null)
                return true
            }
        }
        return false
    }
    function alerts() {
        var out = []
        for (var r = 0; r < AlertModel.rowCount(); ++r)
            out.push(AlertModel.data(AlertModel.index(r, 0), 259))
        return out.join(";")
    }
    function storedOrder() {
        var list = Settings.ECS.getSetting(EcsSettings.NAV_WIDGET_DATA_ORDER_AND_VISIBLE)
        var out = []
        for (var i = 0; list && i < list.length; ++i)
            out.push(list[i].navigationRole + ":" + list[i].index + ":" + list[i].isVisible)
        return out.join(" ")
    }
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() {
        phase += 1
        phaseAt = Date.now()
    }
    function waited(ms) { return Date.now() - phaseAt > ms }
    Timer {
        interval: 300; repeat: true; running: true
        onTriggered: driver.step()
    }
    function step() {
        side = find(parent, "sideNavigationWidget")
        if (!side)
            return
        console.log("STATE phase=" + phase + " hdg=" + text(side, 1, "value") + "/" + text(side, 1, "sensorLabel")
                    + " pos=" + text(side, 5, "value").replace("\n", " ") + "/" + text(side, 5, "sensorLabel"))
        if (phase < 20 && Date.now() - startedAt > 150000) {
            check("gave.up", "in phase " + phase)
            console.log("DONE")
            phase = 20
            return
        }
        if (phase === 0) {
            if (text(side, 5, "value").indexOf("°") < 0 || text(side, 1, "value") !== "232.0°")
                return
            check("side.header", "date=" + visibleOf(find(side, "navDate")) + " text="
                  + (find(side, "navDate") ? find(side, "navDate").text.length > 0 : false)
                  + " chooser=" + visibleOf(find(side, "navDataChooserButton")))
            var cell = part(side, 0, "valueCell")
            check("side.valueFirst", cell ? cell.x === 0 : "<missing>")
            NavigationWidgetModel.setSKP(5, true)
            DeadReconingModel.setPositionCorrection(0.001, -0.002)
            Settings.ECS.setSetting(EcsSettings.UNITS_DISTANCE, 1)
            next()
        } else if (phase === 1) {
            var deltas = part(side, 5, "positionDeltas")
            if (!waited(10000) && (!deltas || !deltas.visible || text(side, 9, "value").indexOf("km") < 0))
                return
            check("side.deltas", deltas ? deltas.visible + " " + deltas.text : "<missing>")
            check("side.distance", text(side, 9, "value"))
            var rms = find(side, "rms")
            sideRmsColor = rms ? String(rms.color) : ""
            check("side.rmsColor", sideRmsColor)
            clickIn(find(side, "navDataChooserButton"))
            check("chooser.open", visibleOf(find(side, "navDataChooser")))
            clickIn(find(find(side, "chooserRow6"), "chooserVisible"))
            next()
        } else if (phase === 2) {
            if (!waited(5000) && find(side, "navRow6") && find(side, "navRow6").visible)
                return
            clickIn(find(find(side, "chooserRow1"), "chooserUp"))
            next()
        } else if (phase === 3) {
            var hdgRow = find(side, "navRow1")
            var cogRow = find(side, "navRow0")
            if (!waited(5000) && !(hdgRow && cogRow && hdgRow.y < cogRow.y))
                return
            check("chooser.rot", visibleOf(find(side, "navRow6")))
            check("chooser.hdgFirst", hdgRow && cogRow ? hdgRow.y < cogRow.y : "<missing>")
            check("chooser.stored", storedOrder())
            check("shot.chooser", Driver.screenshot("%SHOTS%/nav_panel_data_chooser.png"))
            clickIn(find(side, "navDataChooserButton"))
            find(parent, "rightLayout").moveTo(1)
            next()
        } else if (phase === 4) {
            var stack = find(parent, "stackOverview")
            var page = stack ? stack.currentItem : null
            if (!page || stack.currentIndex !== 1 || stack.busy || !waited(1000))
                return
            check("page.header", "date=" + visibleOf(find(page, "navDate")) + " chooser="
                  + visibleOf(find(page, "navDataChooserButton")) + " header=" + visibleOf(find(page, "navHeader")))
            var pageCell = part(page, 0, "valueCell")
            check("page.valueFirst", pageCell ? pageCell.x === 0 : "<missing>")
            var pageRms = find(page, "rms")
            check("page.rmsSame", pageRms ? String(pageRms.color) === sideRmsColor : "<missing>")
            check("page.rot", visibleOf(find(page, "navRow6")))
            var pageHdg = find(page, "navRow1")
            var pageCog = find(page, "navRow0")
            check("page.hdgFirst", pageHdg && pageCog ? pageHdg.y < pageCog.y : "<missing>")
            check("shot.page", Driver.screenshot("%SHOTS%/nav_data_page_reverse_data.png"))
            find(parent, "rightLayout").moveTo(0)
            side.moveRow(1, 1)
            side.toggleRow(6)
            DeadReconingModel.setManualHeading(90, true)
            next()
        } else if (phase === 5) {
            if (!waited(10000) && (text(side, 1, "value") !== "90.0°" || text(side, 1, "sensorLabel") !== "MAN"))
                return
            check("manual.on", text(side, 1, "value") + " " + text(side, 1, "sensorLabel") + " " + OwnShip.hdg()
                  + " state=" + (find(side, "navRow1") ? find(side, "navRow1").shownValueState : "<missing>"))
            check("shot.manual", Driver.screenshot("%SHOTS%/manual_course_man.png"))
            DeadReconingModel.setManualHeading(90, false)
            next()
        } else if (phase === 6) {
            if (!waited(10000) && text(side, 1, "value") !== "232.0°")
                return
            check("manual.off", text(side, 1, "value") + " " + text(side, 1, "sensorLabel"))
            next()
        } else if (phase === 7) {
            // The log's GNSS ends: the position goes on, reckoned from gyro and log.
            if (text(side, 5, "sensorLabel") !== "DR")
                return
            var here = OwnShip.position()
            fix = { lat: here.latitude, lon: here.longitude }
            next()
        } else if (phase === 8) {
            if (!waited(4000))
                return
            var now = OwnShip.position()
            check("dr", "label=" + text(side, 5, "sensorLabel") + " south=" + (now.latitude < fix.lat)
                  + " west=" + (now.longitude < fix.lon) + " manual=" + DeadReconingModel.getManualParameters()[3]
                  + "," + DeadReconingModel.getManualParameters()[5])
            check("dr.alert", alerts().indexOf("The DR mode without drift calculation is activated") >= 0)
            check("shot.dr", Driver.screenshot("%SHOTS%/dead_reckoning_gyro_and_log.png"))
            console.log("DONE")
            next()
        }
    }
}
)";

// One console replaying GNSS, gyro and log, then gyro and log only, for the whole suite.
class HostNavigationPanelTest : public ecs_test::DrivenHostSuite<HostNavigationPanelTest> {
protected:
    // GoogleTest calls this once before the first test of the suite, so a run filtered to a single
    // test still goes through the whole script. Phases 1, 2, 3, 5 and 6 go on after 5 or 10 s even
    // if the awaited state has not come, so a failure there shows as a wrong value. Phases 0, 4
    // and 7 have no such limit: if one of them stalls, the script prints "gave.up" 150 s after its
    // start and the later checks are not printed.
    static void SetUpTestSuite()
    {
        // The data macro must expand to a string literal, because it is joined with the file name
        // at compile time. The log needs GNSS for as long as phases 0 to 6 take and a silent
        // stretch after it, as phase 7 waits for the label "DR". The script's waits count real
        // time, so another replay speed moves the loss of the GNSS against them.
        startHost(ECS_HOST_PROGRAM, kHostNavigationPanelDriver,
                  {"--replay", ECS_HOST_TEST_DATA "/gnss-lost.log", "--replay-speed", "0.3", "--quit-after", "200"});
    }
};

// The side column's copy has the date and the data chooser; the page's copy has neither and
// shows the value before the label.
TEST_F(HostNavigationPanelTest, EachCopyHasTheOptionsOfItsPlace)
{
    // Read in phase 0, once row 1 shows 232.0° and row 5 holds a degree sign, so sensor data has
    // already reached the panel. An item that is not found prints "<missing>" rather than false,
    // and "text=true" needs a date text that is not empty.
    EXPECT_EQ(host->check("side.header"), "date=true text=true chooser=true");
    EXPECT_EQ(host->check("side.valueFirst"), "false");
    // Each false means an item that exists on the page but is not visible. Phase 4 waits until the
    // stack is at index 1 and no longer busy and 1 s has passed, because a QML item also reads as
    // invisible while one of its ancestors is hidden.
    EXPECT_EQ(host->check("page.header"), "date=false chooser=false header=false");
    // True when the value cell of row 0 sits at x = 0, the left edge of its parent; the side
    // copy's cell exists too, but at another x.
    EXPECT_EQ(host->check("page.valueFirst"), "true");
    EXPECT_EQ(host->check("shot.page"), "true");
}

// Rows hidden and moved in the chooser are stored and shown so by both copies.
TEST_F(HostNavigationPanelTest, TheChooserStoresTheRowsOrderAndVisibility)
{
    EXPECT_EQ(host->check("chooser.open"), "true");
    // Row 6 was hidden by a click in the chooser in phase 1 and is read in phase 3. The script
    // waits up to 5 s for the row to go before it clicks again, so the two edits do not overlap.
    EXPECT_EQ(host->check("chooser.rot"), "false");
    EXPECT_EQ(host->check("chooser.hdgFirst"), "true");
    // Each entry is role:index:visible. Moving role 1 up once swaps it with role 0, which gives
    // "1:0" and "0:1", and hiding role 6 turns its flag to false while its index stays 6. The list
    // is read before phase 4 calls moveRow and toggleRow on the side panel, so it shows the state
    // right after the two clicks.
    EXPECT_EQ(host->check("chooser.stored"),
              "1:0:true 0:1:true 2:2:true 3:3:true 4:4:true 5:5:true 6:6:false 7:7:true 8:8:true 9:9:true");
    // The script makes no edit on the page, so a hidden row 6 here, and row 1 above row 0 in the
    // next check, can only have come over from the side copy's chooser.
    EXPECT_EQ(host->check("page.rot"), "false");
    EXPECT_EQ(host->check("page.hdgFirst"), "true");
    EXPECT_EQ(host->check("shot.chooser"), "true");
}

// The distance run in the user's unit, the position source's corrections beside the position,
// and the RMS state of the side copy on a page opened later.
TEST_F(HostNavigationPanelTest, DistanceCorrectionsAndRmsState)
{
    // Phase 0 sets the distance unit and phase 1 waits for "km" to appear in row 9, so the text is
    // not read while it still shows the former unit.
    EXPECT_EQ(host->check("side.distance"), "0.0 / 0.0 km");
    // The corrections are the 0.001 and -0.002 passed to setPositionCorrection in phase 0, shown
    // with their signs. The leading "true" is the visibility of the text, since a hidden item
    // could still hold the right string.
    EXPECT_EQ(host->check("side.deltas"), "true +0.001° -0.002°");
    EXPECT_NE(host->check("side.rmsColor"), "");
    // Compares the page's colour with the one saved from the side copy in phase 1, so no
    // particular colour is fixed here.
    EXPECT_EQ(host->check("page.rmsSame"), "true");
}

// A manual course switched on is the heading source: the panel shows it with its "MAN" verdict;
// switched off, the gyro's heading comes back.
TEST_F(HostNavigationPanelTest, AManualCourseIsTheHeadingWhileOn)
{
    // The third part, 90, comes from OwnShip.hdg() and not from the panel, which shows that the
    // manual course reaches the ship's own heading. 90 is far enough from the gyro's 232 that the
    // wait in phase 5 cannot end on the old value.
    EXPECT_EQ(host->check("manual.on"), "90.0° MAN 90 state=1");
    // Phase 6 waits for the value alone and reads the label in the same tick, so both have to
    // change back together.
    EXPECT_EQ(host->check("manual.off"), "232.0° GYRO1");
    EXPECT_EQ(host->check("shot.manual"), "true");
}

// With the GNSS silent while gyro and log send, and no manual value on, the console reckons
// on along the gyro's 232° at the log's speed.
TEST_F(HostNavigationPanelTest, LostGnssIsReckonedFromGyroAndLog)
{
    // A course of 232° lies between 180° and 270°, so after 4 s both latitude and longitude must
    // be smaller than those kept when "DR" first appeared. The comparison is strict: a position
    // that stands still prints false for both.
    EXPECT_EQ(host->check("dr"), "label=DR south=true west=true manual=false,false");
    EXPECT_EQ(host->check("dr.alert"), "true");
    EXPECT_EQ(host->check("shot.dr"), "true");
    // Looks at the picture on disk besides the script's own answer; QFileInfo gives size 0 for a
    // file that does not exist, so that fails as well.
    EXPECT_GT(QFileInfo(host->shot("dead_reckoning_gyro_and_log")).size(), 0);
}

} // namespace
