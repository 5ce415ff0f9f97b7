#include <gtest/gtest.h>

#include <QRegularExpression>

#include "DrivenHost.h"

namespace {

// The console as it runs makes no water-level posts model: the navigation panel's water-level
// line reads "N/D", and binding to the missing model warns of nothing.
const char* const kHostWaterLevelLineDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    readonly property double startedAt: Date.now()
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
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    Timer {
        interval: 300; repeat: true; running: true
        onTriggered: {
            var side = driver.find(driver.parent, "sideNavigationWidget")
            var line = driver.find(side, "navWaterLevel")
            if (!line) {
                if (Date.now() - driver.startedAt > 120000) {
                    driver.check("gave.up", "no water-level line")
                    console.log("DONE")
                    running = false
                }
                return
            }
            driver.check("model", typeof WaterpostsModel)
            driver.check("line.text", line.shownText)
            var noData = driver.find(line, "waterLevelNoData")
            driver.check("line.shown", noData ? noData.visible + " " + noData.text : "<missing>")
            driver.check("line.values", String(driver.find(line, "waterLevelValues").visible))
            console.log("DONE")
            running = false
        }
    }
}
)";

class HostWaterLevelLineTest : public ecs_test::DrivenHostSuite<HostWaterLevelLineTest> {
protected:
    static void SetUpTestSuite() { startHost(ECS_HOST_PROGRAM, kHostWaterLevelLineDriver, {"--without", "sensors"}); }
};

TEST_F(HostWaterLevelLineTest, TheLineReadsNoDataWithoutTheModelAndWarnsOfNothing)
{
    EXPECT_EQ(host->check("model"), "undefined");
    EXPECT_EQ(host->check("line.text"), "N/D");
    EXPECT_EQ(host->check("line.shown"), "true N/D");
    EXPECT_EQ(host->check("line.values"), "false");
    const QStringList warnings = host->output().split('\n').filter(QRegularExpression("NavigationWidget\\.qml"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

} // namespace
