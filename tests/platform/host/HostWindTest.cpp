#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

#include "DrivenHost.h"

namespace {

// Opens the side panel's "Wind" page while the bundled voyage sails with its anemometer, reads
// the page, the navigation panel's WIND row and the model, picks "Apparent", and switches the
// wind unit from knots to metres per second.
const char* const kHostWindDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    property int waited: 0
    property int waitedForPanel: 0
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function text(name) { var item = Driver.item(name); return item ? item.text : "<none>" }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 9 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 9
                return
            }
            if (driver.phase === 0) {
                if (typeof windModel === "undefined" || !windModel.windAvailable || windModel.windInfo().length !== 5)
                    return
                var tab = Driver.item("overviewTab8")
                if (!tab || !tab.enabled)
                    return
                Settings.ECS.setSetting(EcsSettings.UNITS_WIND_SPEED, 0, false)
                if (Driver.click(tab))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                var speed = Driver.item("windSpeed")
                if (!speed || !speed.visible || Driver.item("windTypes").count < 3)
                    return
                // A few more data, so that the labels follow the model.
                if (++driver.waited < 8)
                    return
                var info = windModel.windInfo()
                driver.check("model.type", info[4])
                driver.check("model.speed", info[0])
                driver.check("model.angle", info[1])
                driver.check("label.speed", driver.text("windSpeed"))
                driver.check("label.direction", driver.text("windDirection"))
                driver.check("label.beaufort", driver.text("windBeaufort"))
                driver.check("types", Driver.item("windTypes").count + ":" + Driver.item("windTypes").currentText)
                driver.check("nav.wind", Driver.item("sideNavigationWidget").rowValue(8, "value"))
                driver.check("arrow", Driver.item("windArrow").visible)
                driver.check("shot", Driver.screenshot("%SHOTS%/wind_page.png"))
                var types = Driver.item("windTypes")
                types.currentIndex = types.indexOfValue(2)
                driver.phase = 2
            } else if (driver.phase === 2) {
                var now = windModel.windInfo()
                if (now.length !== 5 || now[4] !== 2)
                    return
                // The panel lays its values out on its own refresh: a few turns for it to follow.
                var navRow = String(Driver.item("sideNavigationWidget").rowValue(8, "value"))
                if (!navRow.endsWith(" kn Appar.") && ++driver.waitedForPanel < 40)
                    return
                driver.check("apparent.type", Driver.item("windTypes").currentText)
                driver.check("apparent.nav", Driver.item("sideNavigationWidget").rowValue(8, "value"))
                Settings.ECS.setSetting(EcsSettings.UNITS_WIND_SPEED, 1, false)
                driver.phase = 3
            } else if (driver.phase === 3) {
                driver.check("ms.speed", driver.text("windSpeed"))
                driver.check("ms.shot", Driver.screenshot("%SHOTS%/wind_page_apparent.png"))
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

class HostWindTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        host->start(ECS_HOST_PROGRAM, kHostWindDriver, {"--scenario", ECS_SCENARIO, "--quit-after", "220"});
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
    static double number(const std::string& text)
    {
        const QRegularExpressionMatch m = QRegularExpression("-?[0-9]+(\\.[0-9]+)?").match(QString::fromStdString(text));
        return m.hasMatch() ? m.captured(0).toDouble() : std::nan("");
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostWindTest, ThePageShowsTheVoyagesTrueWindDerivedFromTheAnemometer)
{
    // The voyage's wind: 14 kn from 220°, felt aboard as relative wind.
    EXPECT_EQ(host->check("model.type"), "0");
    EXPECT_NEAR(number(host->check("model.speed")), 14.0, 0.2) << host->check("model.speed");
    EXPECT_NEAR(number(host->check("model.angle")), 220.0, 1.0) << host->check("model.angle");
    EXPECT_NEAR(number(host->check("label.speed")), 14.0, 0.2) << host->check("label.speed");
    EXPECT_NE(host->check("label.speed").find(" kn"), std::string::npos) << host->check("label.speed");
    EXPECT_NEAR(number(host->check("label.direction")), 220.0, 1.0) << host->check("label.direction");
    EXPECT_EQ(host->check("label.beaufort"), "Beaufort:4");
    EXPECT_EQ(host->check("types"), "3:True");
    EXPECT_EQ(host->check("arrow"), "true");
    EXPECT_EQ(host->check("shot"), "true");
    EXPECT_GT(QFileInfo(host->shot("wind_page")).size(), 0);
}

TEST_F(HostWindTest, TheNavigationPanelsWindRowReadsTheSameWind)
{
    const QString row = QString::fromStdString(host->check("nav.wind"));
    EXPECT_TRUE(row.contains("<b>")) << row.toStdString();
    EXPECT_TRUE(row.endsWith(" kn True")) << row.toStdString();
    EXPECT_NEAR(number(row.toStdString()), 220.0, 1.0) << row.toStdString();
    EXPECT_TRUE(QString::fromStdString(host->check("apparent.nav")).endsWith(" kn Appar.")) << host->check("apparent.nav");
}

TEST_F(HostWindTest, ApparentWindAndAnotherUnitFromThePage)
{
    EXPECT_EQ(host->check("apparent.type"), "Apparent");
    EXPECT_NE(host->check("ms.speed").find(" m/sec"), std::string::npos) << host->check("ms.speed");
}

// The chart plotter's capture replayed: the page during the replay, with the instrument's own
// true and theoretical wind beside its relative wind.
const char* const kReplayDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    property int waited: 0
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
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
                if (typeof windModel === "undefined" || windModel.windInfo().length !== 5)
                    return
                var tab = Driver.item("overviewTab8")
                if (!tab || !tab.enabled)
                    return
                Settings.ECS.setSetting(EcsSettings.UNITS_WIND_SPEED, 0, false)
                if (Driver.click(tab))
                    driver.phase = 1
            } else if (driver.phase === 1) {
                var speed = Driver.item("windSpeed")
                if (!speed || !speed.visible || Driver.item("windTypes").count < 3)
                    return
                // The page's slide in ends first.
                if (++driver.waited < 8)
                    return
                driver.check("types", Driver.item("windTypes").count)
                driver.check("speed", speed.text)
                driver.check("shot", Driver.screenshot("%SHOTS%/wind_rose_plotter_replay.png"))
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

TEST(HostWindReplayTest, TheRoseDuringThePlottersReplay)
{
    ecs_test::DrivenHost host;
    host.start(ECS_HOST_PROGRAM, kReplayDriver,
               {"--replay", ECS_PLOTTER_LOG, "--replay-speed", "1", "--quit-after", "150"});
    ASSERT_TRUE(host.waitDone(140000)) << host.tail();
    EXPECT_EQ(host.check("gave.up"), "<none>") << host.tail();
    EXPECT_EQ(host.check("types"), "3");
    EXPECT_NE(host.check("speed").find(" kn"), std::string::npos) << host.check("speed");
    EXPECT_EQ(host.check("shot"), "true");
    EXPECT_GT(QFileInfo(host.shot("wind_rose_plotter_replay")).size(), 0);
}

} // namespace
