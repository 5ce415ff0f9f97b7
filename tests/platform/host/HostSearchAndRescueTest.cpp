#include <gtest/gtest.h>

#include <QStringList>

#include <QFileInfo>

#include "DrivenHost.h"

namespace {

// Opens "SAR" from the menu, takes the commence point from the own ship, generates a Square
// and opens the routes page from the success dialog.
const char* const kHostSearchAndRescueDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int phase: 0
    property double since: 0
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function routeNames() {
        var out = []
        if (typeof RoutesListModel === "undefined")
            return ""
        for (var r = 0; r < RoutesListModel.rowCount(); ++r)
            out.push(RoutesListModel.data(RoutesListModel.index(r, 0), 257))
        return out.join(";")
    }
    function setText(name, text) {
        var edit = Driver.item(name)
        if (edit)
            edit.text = text
        return edit !== null
    }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 9 && Date.now() - driver.startedAt > 120000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 9
                return
            }
            if (driver.phase === 0) {
                if (typeof SARModel === "undefined" || !SARModel.isOwnShipPositionValid())
                    return
                var sarButton = Driver.item("buttonSAR")
                if (sarButton && sarButton.visible && Driver.click(sarButton)) {
                    driver.since = Date.now()
                    driver.phase = 1
                } else if (Date.now() - driver.since > 5000) {
                    // Once, then time for the menu to open on a busy machine.
                    Driver.click(Driver.item("buttonMenu"))
                    driver.since = Date.now()
                }
            } else if (driver.phase === 1) {
                var fromShip = Driver.item("sarFromOwnship")
                if (!fromShip || !fromShip.visible) {
                    if (Date.now() - driver.since > 15000) {
                        driver.since = 0
                        driver.phase = 0
                    }
                    return
                }
                driver.check("state.start", SARModel.state)
                if (!Driver.click(fromShip))
                    return
                driver.setText("sarRadius", "2.0")
                driver.setText("sarWidth", "0.5")
                driver.setText("sarBearing", "30.0")
                driver.setText("sarSpeed", "8.0")
                driver.phase = 2
            } else if (driver.phase === 2) {
                driver.check("commence", SARModel.commencePoint.latitude.toFixed(5) + "," + SARModel.commencePoint.longitude.toFixed(5))
                driver.check("ship", OwnShip.position().latitude.toFixed(5) + "," + OwnShip.position().longitude.toFixed(5))
                driver.check("lat.edit", Driver.item("sarLat").text)
                if (Driver.click(Driver.item("sarGenerate")))
                    driver.phase = 3
            } else if (driver.phase === 3) {
                var dialog = Driver.item("sarCreatedDialog")
                if (!dialog || !dialog.visible)
                    return
                driver.check("created", dialog.title)
                driver.check("shot", Driver.screenshot("%SHOTS%/sar_square_created.png"))
                var stack = [dialog]
                var open = null
                while (stack.length > 0 && !open) {
                    var item = stack.pop()
                    if (item.objectName === "applyButton")
                        open = item
                    for (var i = 0; i < item.children.length; ++i)
                        stack.push(item.children[i])
                }
                driver.check("open.text", open ? open.text : "none")
                if (Driver.click(open))
                    driver.phase = 4
            } else if (driver.phase === 4) {
                var routesPage = Driver.item("Routes")
                if (!routesPage || !routesPage.visible)
                    return
                driver.check("routes", driver.routeNames())
                driver.check("routes.shot", Driver.screenshot("%SHOTS%/sar_route_in_routes.png"))
                console.log("DONE")
                driver.phase = 9
            }
        }
    }
}
)";

class HostSearchAndRescueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        host->start(ECS_HOST_PROGRAM, kHostSearchAndRescueDriver, {"--scenario", ECS_SCENARIO, "--quit-after", "200"});
        finished = host->waitDone(150000);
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

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostSearchAndRescueTest, ASquareFromTheOwnShipIsStoredAndShownUnderRoutes)
{
    EXPECT_EQ(host->check("state.start"), "0");
    // The voyage sails on between taking the commence point and reading the ship: a few metres.
    const QStringList commence = QString::fromStdString(host->check("commence")).split(',');
    const QStringList ship = QString::fromStdString(host->check("ship")).split(',');
    ASSERT_EQ(commence.size(), 2) << host->check("commence");
    ASSERT_EQ(ship.size(), 2) << host->check("ship");
    EXPECT_NEAR(commence[0].toDouble(), ship[0].toDouble(), 0.002) << host->check("commence") << " " << host->check("ship");
    EXPECT_NEAR(commence[1].toDouble(), ship[1].toDouble(), 0.002) << host->check("commence") << " " << host->check("ship");
    EXPECT_NE(host->check("lat.edit"), "0.000000") << "the edit shows the commence point";
    const std::string created = host->check("created");
    EXPECT_EQ(created.rfind("Route SAR Square ", 0), 0u) << created;
    EXPECT_NE(created.find(" created successfully"), std::string::npos) << created;
    EXPECT_EQ(host->check("open.text"), "Open routes");
    const std::string name = created.substr(std::string("Route ").size(),
                                            created.size() - std::string("Route ").size()
                                                - std::string(" created successfully").size());
    EXPECT_NE(host->check("routes").find(name), std::string::npos) << host->check("routes") << " / " << name;
    EXPECT_EQ(host->check("shot"), "true");
    EXPECT_GT(QFileInfo(host->shot("sar_square_created")).size(), 0);
}

} // namespace
