#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <mutex>
#include <string>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "HostedWindow.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using namespace velmora::sensors;

namespace {

std::mutex g_warningsMutex;
std::vector<std::string> g_warnings;
QtMessageHandler g_previousHandler = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.contains("NavigationWidget")) {
        std::lock_guard<std::mutex> lock(g_warningsMutex);
        g_warnings.push_back(message.toStdString());
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, message);
    }
}

void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    EXPECT_TRUE(ecs_test::mainWindow()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

QString textOf(const QString& row, const QString& part)
{
    QQuickItem* item = ecs_test::findItem(ecs_test::findItem(ecs_test::mainWindow()->contentItem(), row), part);
    return item != nullptr ? item->property("text").toString() : QString("<missing>");
}

SensorDataEvent datum(int dataType, std::shared_ptr<SensorData> data, const std::string& id)
{
    SensorDataEvent e;
    e.dataType = dataType;
    e.data = std::move(data);
    e.sensorId = id;
    return e;
}

class NavigationPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_previousHandler = qInstallMessageHandler(recordWarnings);
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
        qInstallMessageHandler(g_previousHandler);
    }
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* NavigationPanelTest::road = nullptr;

TEST_F(NavigationPanelTest, ShowsTheValuesWithTheirVerdictsAndTroubles)
{
    auto fix = std::make_shared<GnssLatLon>();
    fix->lat = 52.6;
    fix->lon = 5.3;
    fix->modeIndicator = 'D';
    auto course = std::make_shared<GnssCogSog>();
    course->cog = 42.0f;
    course->sog = 6.5f;
    course->valid = true;
    course->modeIndicator = 'D';
    auto compass = std::make_shared<CompassHeading>();
    compass->heading = 40.0;
    compass->isMagnetic = true;
    compass->modeIndicator = 'A';
    ASSERT_TRUE(road->feed(14, datum(0, fix, "GPS1")));
    ASSERT_TRUE(road->feed(14, datum(3, course, "GPS1")));
    ASSERT_TRUE(road->feed(14, datum(7, compass, "HDG1")));

    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("navRow1", "info") == "MAG"; }))
        << textOf("navRow1", "info").toStdString();
    EXPECT_TRUE(ecs_test::waitUntil([] { return textOf("navRow5", "value").contains("52°36.000'N"); }))
        << textOf("navRow5", "value").toStdString();
    EXPECT_EQ(textOf("navRow5", "sensorLabel"), "name of GPS1");
    EXPECT_EQ(textOf("navRow5", "info"), "Diff");
    EXPECT_EQ(textOf("navRow0", "value"), "42.0°");
    EXPECT_EQ(textOf("navRow2", "value"), "6.5 kn");
    EXPECT_EQ(textOf("navRow1", "value"), "40.0°");

    QQuickItem* button = ecs_test::findItem(ecs_test::mainWindow()->contentItem(), "sensorTroubleButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(road->feed(23, SensorTrouble{"GPS1", 1, 0, "GGA"}));
    ASSERT_TRUE(ecs_test::waitUntil([button] { return button->isVisible(); }));
    // Only a trouble without a line: the button stays hidden.
    QSignalSpy changes(App::GetInstance()->GetGui()->m_navigationWidgetModel,
                       &velmora::ecs::gui::NavigationWidgetModel::sensorsStatusChanged);
    ASSERT_TRUE(road->feed(24, SensorTrouble{"GPS1", 1, 0, "GGA"}));
    ASSERT_TRUE(road->feed(23, SensorTrouble{"GPS1", 12, 0, ""}));
    ASSERT_TRUE(ecs_test::waitUntil([&changes] { return changes.count() == 2; }));
    EXPECT_FALSE(button->isVisible());
    ASSERT_TRUE(road->feed(23, SensorTrouble{"GPS1", 0, 0, ""}));
    ASSERT_TRUE(ecs_test::waitUntil([button] { return button->isVisible(); }));
    screenshot("navigation_panel");

    std::lock_guard<std::mutex> lock(g_warningsMutex);
    EXPECT_TRUE(g_warnings.empty()) << g_warnings.front();
}

TEST_F(NavigationPanelTest, AnchorWatchDialogOffersTheCircleAndActivates)
{
    auto* vessel = App::GetInstance()->GetSettings()->vesselSettings();
    using VS = velmora::ecs::settings::VesselSettings;
    vessel->setSetting(VS::ANCHOR_WATCH_RADIUS, 5.0, false);
    vessel->setSetting(VS::ANCHOR_WATCH_ENABLED, false, false);
    QQuickItem* dialog = ecs_test::findItem(ecs_test::mainWindow()->contentItem(), "anchorWatchDialog");
    ASSERT_NE(dialog, nullptr);

    road->ownShip()->setHdg(361.0, 0.0);
    QMetaObject::invokeMethod(dialog, "open");
    EXPECT_TRUE(dialog->isVisible());
    QQuickItem* activate = ecs_test::findItem(dialog, "anchorWatchActivate");
    ASSERT_NE(activate, nullptr);
    EXPECT_FALSE(activate->isVisible());
    screenshot("anchor_watch_no_heading");
    QMetaObject::invokeMethod(dialog, "close");

    road->ownShip()->setHdg(40.0, 0.0);
    road->ownShip()->SetPosition(52.6, 5.3, 0.0f, 0.0f, 0.0, 0.0);
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(activate->isVisible());
    // A stored radius below the ship's length starts at the length (10 + 10 m).
    EXPECT_EQ(ecs_test::findItem(dialog, "anchorWatchRadius")->property("text").toString(), "20 m.");
    screenshot("anchor_watch_dialog");
    QMetaObject::invokeMethod(activate, "clicked");
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(vessel->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool());
    EXPECT_EQ(vessel->getSetting(VS::ANCHOR_WATCH_RADIUS).toDouble(), 20.0);
    road->ownShip()->deactivateAnchorWatch();
}

} // namespace
