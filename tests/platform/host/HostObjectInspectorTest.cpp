#include <gtest/gtest.h>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// The navigator chooses the object inspector on the radial menu and clicks the middle of the
// chart: the page opens with what the chart holds there; a feature is marked, its details
// opened, and the page closed again.
const char* const kDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Timer {
    property int phase: 0
    property int ticks: 0
    property string shots: "%SHOTS%"
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function find(name) { return Driver.item(name) }
    function firstFeature() { return ObjectTreeModel.index(0, 0, ObjectTreeModel.getObjectsNodeIndex()) }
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
            Driver.click(find("objectInfoBack"))
            phase = 5
            return
        case 5:
            check("back.mode", ObjectTreeModel.widgetMode)
            find("basement").close()
            phase = 6
            return
        case 6:
            check("closed.marked", ObjectTreeModel.data(firstFeature(), 260))
            Driver.screenshot(shots + "/object-inspector-closed.png")
            console.log("DONE")
            running = false
            return
        }
    }
}
)";

class HostObjectInspector : public ecs_test::DrivenHostSuite<HostObjectInspector> {
protected:
    static void SetUpTestSuite() { startHost(ECS_HOST_PROGRAM, kDriver, {"--quit-after", "240"}); }
};

TEST_F(HostObjectInspector, AClickListsTheCellsAndFeaturesThere)
{
    EXPECT_GT(std::stoi(host->check("cells")), 0) << host->tail();
    EXPECT_GT(std::stoi(host->check("features")), 0) << host->tail();
    EXPECT_EQ(host->check("cell.info").rfind("Edition number: ", 0), 0u) << host->check("cell.info");
    EXPECT_NE(host->check("coordinates"), "") << host->tail();
    EXPECT_EQ(host->check("title"), host->check("coordinates"));
}

TEST_F(HostObjectInspector, FeatureValuesAreInTheNavigatorsUnits)
{
    // Depths were switched to feet before the click: the depth area's metres read as feet.
    const std::string infos = host->check("feature.infos");
    EXPECT_NE(infos.find("DRVAL1: "), std::string::npos) << infos;
    EXPECT_NE(infos.find(" ft | "), std::string::npos) << infos;
    EXPECT_EQ(infos.find(" m | "), std::string::npos) << infos;
}

TEST_F(HostObjectInspector, AFeatureIsMarkedItsDetailsOpenAndClosingClearsTheMark)
{
    EXPECT_EQ(host->check("marked"), "true");
    EXPECT_GT(std::stoi(host->check("details.rows")), 0);
    EXPECT_NE(host->check("details.title"), host->check("coordinates"));
    EXPECT_EQ(host->check("back.mode"), "0");
    EXPECT_EQ(host->check("closed.marked"), "false");
    for (const char* shot : {"object-inspector-tree", "object-inspector-details", "object-inspector-closed"}) {
        EXPECT_TRUE(QFileInfo(host->shot(shot)).size() > 0) << shot;
    }
}

} // namespace
