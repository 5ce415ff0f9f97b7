/*
 * Starts the host program once and lets a QML script inspect chart objects in it, then checks what
 * the script logged. The script advances through phases 0 to 13 on a 300 ms timer: it clicks the
 * chart twice, reads ObjectTreeModel and ObjectTableModel directly, and writes CHECK name=value
 * lines and screenshots. The first three tests use the first click and the last one the click on
 * the north buoy. They only read the finished run, so a new check needs a line in the script as
 * well as an expectation here.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// The navigator chooses the object inspector on the radial menu and clicks the middle of the
// chart: the page opens with what the chart holds there; a feature is marked, its details
// opened, and the page closed again.
const char* const kHostObjectInspectorDriver = R"(
import QtQuick 2.15
import QtPositioning 5.15
import vlm.settings 1.3
Timer {
    property int phase: 0
    property int ticks: 0
    property string shots: "%SHOTS%"
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function find(name) { return Driver.item(name) }
    function firstFeature() { return ObjectTreeModel.index(0, 0, ObjectTreeModel.getObjectsNodeIndex()) }
    function firstCell() { return ObjectTreeModel.index(0, 0, ObjectTreeModel.getMapNodeIndex()) }
    property var buoy: null
    function featureNamed(alias) {
        var objects = ObjectTreeModel.getObjectsNodeIndex()
        for (var i = 0; i < ObjectTreeModel.rowCount(objects); ++i) {
            var row = ObjectTreeModel.index(i, 0, objects)
            if (ObjectTreeModel.data(row, 258) === alias)
                return row
        }
        return null
    }
    function attributeRow(name) {
        for (var r = 0; r < ObjectTableModel.rowCount(); ++r)
            if (ObjectTableModel.data(ObjectTableModel.index(r, 0), 257) === name)
                return r
        return -1
    }
    interval: 300; repeat: true; running: true
    onTriggered: {
        ticks += 1
        if (ticks > 400) {
            check("gave.up", phase)
            console.log("DONE")
            running = false
            return
        }
        switch (phase) {
        case 0:
            if (Driver.mainSceneCentre().length === 0 || find("radialStateMenu") === null)
                return
            Settings.ECS.setSetting(EcsSettings.UNITS_DEPTH, 1, false)
            find("radialStateMenu").selectedState(6)
            phase = 1
            return
        case 1:
            var chart = Driver.rectOf(find("main"))
            Driver.clickAt(chart.x + chart.width / 2, chart.y + chart.height / 3)
            phase = 2
            return
        case 2:
            var page = find("objectInfoWidget")
            if (page === null || !page.visible || ObjectTreeModel.rowCount(ObjectTreeModel.getObjectsNodeIndex()) === 0)
                return
            var cells = ObjectTreeModel.getMapNodeIndex()
            check("cells", ObjectTreeModel.rowCount(cells))
            check("cell.info", ObjectTreeModel.data(ObjectTreeModel.index(0, 0, cells), 259))
            check("features", ObjectTreeModel.rowCount(ObjectTreeModel.getObjectsNodeIndex()))
            var infos = []
            for (var i = 0; i < ObjectTreeModel.rowCount(ObjectTreeModel.getObjectsNodeIndex()); ++i)
                infos.push(ObjectTreeModel.data(ObjectTreeModel.index(i, 0, ObjectTreeModel.getObjectsNodeIndex()), 259))
            check("feature.infos", infos.join(" || "))
            check("coordinates", ObjectTreeModel.coordinates)
            check("title", find("objectInfoTitle").text)
            Driver.screenshot(shots + "/object-inspector-tree.png")
            check("marked", ObjectTreeModel.changeObjectHighlight(firstFeature()))
            check("framed", ObjectTreeModel.changeObjectHighlight(firstCell()))
            phase = 3
            return
        case 3:
            Driver.screenshot(shots + "/object-inspector-marked.png")
            ObjectTreeModel.extendedInfoClicked(firstFeature())
            phase = 4
            return
        case 4:
            if (ObjectTreeModel.widgetMode !== 1)
                return
            check("details.rows", ObjectTableModel.rowCount())
            check("details.title", find("objectInfoTitle").text)
            Driver.screenshot(shots + "/object-inspector-details.png")
            if (Driver.click(find("objectInfoBack")))
                phase = 5
            return
        case 5:
            check("back.mode", ObjectTreeModel.widgetMode)
            find("basement").close()
            phase = 6
            return
        case 6:
            check("closed.marked", ObjectTreeModel.data(firstFeature(), 260))
            check("closed.framed", ObjectTreeModel.data(firstCell(), 260))
            Driver.screenshot(shots + "/object-inspector-closed.png")
            // The chart taken to the north buoy, which is then clicked in the middle of the chart.
            Settings.ECS.setSetting(EcsSettings.UNITS_DEPTH, 0, false)
            find("main").center = QtPositioning.coordinate(59.98, 10.70)
            find("radialStateMenu").selectedState(6)
            phase = 7
            return
        case 7:
            var centre = Driver.mainSceneCentre()
            if (centre.length === 0 || Math.abs(centre[0] - 59.98) > 1e-4)
                return
            var middle = Driver.centreOf(find("main"))
            Driver.clickAt(middle.x, middle.y)
            phase = 8
            return
        case 8:
            buoy = featureNamed("Tarnvik North")
            if (!buoy)
                return
            var groups = []
            for (var g = 0; g < ObjectTreeModel.rowCount(buoy); ++g)
                groups.push(ObjectTreeModel.data(ObjectTreeModel.index(g, 0, buoy), 257))
            check("buoy.slaves", groups.join(","))
            find("objectInfoTree").expand(ObjectTreeModel.getObjectsNodeIndex())
            find("objectInfoTree").expand(buoy)
            Driver.screenshot(shots + "/object-inspector-buoy.png")
            ObjectTreeModel.extendedInfoClicked(buoy)
            phase = 9
            return
        case 9:
            if (ObjectTreeModel.widgetMode !== 1)
                return
            Settings.ECS.setSetting(EcsSettings.SYSTEM_USING_CODE, "Windows-1251", false)
            ObjectTableModel.showAtt(attributeRow("TXTDSC"))
            phase = 10
            return
        case 10:
            if (ObjectTableModel.mode !== 1)
                return
            // Compared here: the log need not carry the letters themselves.
            check("text.cp1251", ObjectTableModel.textFile.indexOf("\u0411\u0443\u0439 \u0422\u0430\u0440\u043D\u0432\u0438\u043A") === 0)
            Driver.screenshot(shots + "/object-inspector-text.png")
            Settings.ECS.setSetting(EcsSettings.SYSTEM_USING_CODE, "Auto", false)
            ObjectTableModel.showAtt(attributeRow("NTXTDS"))
            phase = 11
            return
        case 11:
            check("text.utf16", ObjectTableModel.textFile.indexOf("Tarnvik No 2 buoy: red can") === 0
                  && ObjectTableModel.textFile.indexOf("\u00C6r\u00F8y ferry") > 0)
            ObjectTableModel.showAtt(attributeRow("PICREP"))
            phase = 12
            return
        case 12:
            if (ObjectTableModel.mode !== 2 || ticks % 4 !== 0)
                return
            check("picture", ObjectTableModel.picSource)
            Driver.screenshot(shots + "/object-inspector-picture.png")
            ObjectTableModel.showAtt(attributeRow("TS_TSP"))
            phase = 13
            return
        case 13:
            if (ObjectTableModel.mode !== 3 || ticks % 4 !== 0)
                return
            check("panel.fields", String(ObjectTableModel.panelValues).split(",").length)
            Driver.screenshot(shots + "/object-inspector-panel.png")
            console.log("DONE")
            running = false
            return
        }
    }
}
)";

// Passing the class itself to the template gives this suite its own instantiation of the base, and
// with it separate copies of any static members there. The tests reach the run through the
// inherited host.
class HostObjectInspector : public ecs_test::DrivenHostSuite<HostObjectInspector> {
protected:
    // Runs once before the first test. The driver gives up when its tick count passes 400, which
    // at 300 ms a tick is about 120 s, so phases added to the script have to fit into that or the
    // limit must grow, with --quit-after kept in view.
    static void SetUpTestSuite() { startHost(ECS_HOST_PROGRAM, kHostObjectInspectorDriver, {"--quit-after", "240"}); }
};

// Uses what phase 2 logged once the page was visible and the objects node had at least one row.
TEST_F(HostObjectInspector, AClickListsTheCellsAndFeaturesThere)
{
    EXPECT_GT(std::stoi(host->check("cells")), 0) << host->tail();
    EXPECT_GT(std::stoi(host->check("features")), 0) << host->tail();
    // rfind with position 0 can match only at the very start, so this is a prefix test: 0 means
    // the text begins with the label, npos that it does not.
    EXPECT_EQ(host->check("cell.info").rfind("Edition number: ", 0), 0u) << host->check("cell.info");
    EXPECT_NE(host->check("coordinates"), "") << host->tail();
    // While the tree is shown the page is titled with the clicked position. The details view
    // replaces that title, which a later test relies on.
    EXPECT_EQ(host->check("title"), host->check("coordinates"));
}

TEST_F(HostObjectInspector, FeatureValuesAreInTheNavigatorsUnits)
{
    // Depths were switched to feet before the click: the depth area's metres read as feet.
    const std::string infos = host->check("feature.infos");
    // The infos of all listed features are joined into one string, so a single depth attribute
    // among them is enough here.
    EXPECT_NE(infos.find("DRVAL1: "), std::string::npos) << infos;
    // The unit is searched for together with the separator after it, so that letters inside a word
    // do not count. A text such as "DRVAL1: 33 ft | " passes, while "DRVAL1: 10 m | " would fail
    // the next line.
    EXPECT_NE(infos.find(" ft | "), std::string::npos) << infos;
    EXPECT_EQ(infos.find(" m | "), std::string::npos) << infos;
}

// Follows the first feature through phases 2 to 6: marked, details opened, back to the tree, page
// closed. The marks are read again from the model one tick after the close.
TEST_F(HostObjectInspector, AFeatureIsMarkedItsDetailsOpenAndClosingClearsTheMark)
{
    EXPECT_EQ(host->check("marked"), "true");
    EXPECT_GT(std::stoi(host->check("details.rows")), 0);
    EXPECT_NE(host->check("details.title"), host->check("coordinates"));
    // Phase 4 waits for widgetMode 1 before it clicks the back button, so a 0 here is a real
    // return from the details and not the starting state.
    EXPECT_EQ(host->check("back.mode"), "0");
    EXPECT_EQ(host->check("closed.marked"), "false");
    // The cell's frame, put on beside the mark, goes with the page too.
    EXPECT_EQ(host->check("framed"), "true");
    EXPECT_EQ(host->check("closed.framed"), "false");
    // The names must match the file names in the driver. QFileInfo gives size 0 for a file that
    // does not exist, so one comparison catches both a missing and an empty picture.
    for (const char* shot : {"object-inspector-tree", "object-inspector-details", "object-inspector-closed"}) {
        EXPECT_TRUE(QFileInfo(host->shot(shot)).size() > 0) << shot;
    }
}

// Phases 6 to 13 centre the chart on the buoy, click it, and open four of its attributes in turn.
// The script finds the buoy by its alias, so it may stand anywhere in the list of features.
TEST_F(HostObjectInspector, TheNorthBuoyShowsItsSlavesTextsPictureAndTidalPanel)
{
    // One entry for each child row of the buoy, joined in the model's order: two groups, with the
    // lights first.
    EXPECT_EQ(host->check("buoy.slaves"), "LIGHTS (2),TOPMAR (1)") << host->tail();
    // The Cyrillic description under "Windows-1251", the UTF-16 one under "Auto".
    EXPECT_EQ(host->check("text.cp1251"), "true") << host->tail();
    // True only if the text starts with the English line and also has the ferry's name, with its
    // two non-ASCII letters, further on. The encoding setting is switched before the attribute is
    // opened.
    EXPECT_EQ(host->check("text.utf16"), "true") << host->tail();
    // Logged when the table is in mode 2. The source has to be a local file URL that contains the
    // picture's file name; the folder is left open.
    EXPECT_EQ(host->check("picture").rfind("file://", 0), 0u) << host->check("picture");
    EXPECT_NE(host->check("picture").find("TARNVIK2.PNG"), std::string::npos);
    // Counts the parts of the panel values after joining and splitting them at commas. An empty
    // panel would give 1, not 0, and a comma inside a value would add one.
    EXPECT_EQ(host->check("panel.fields"), "29");
    for (const char* shot : {"object-inspector-buoy", "object-inspector-text", "object-inspector-picture",
                             "object-inspector-panel"}) {
        EXPECT_TRUE(QFileInfo(host->shot(shot)).size() > 0) << shot;
    }
}

} // namespace
