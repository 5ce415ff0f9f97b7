#include <gtest/gtest.h>

#include <QSignalSpy>

#include <atomic>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "sensors/SensorManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::NavigationWidgetModel;
namespace sd = velmora::sensors;

namespace {

// The sensor-manager stand-in behind the started application: its GNSS stops, and after the
// sensor's time-out dead-reckoned positions reach the own ship and the panel.
class DeadReckoningRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
        manager = std::make_shared<platform::SensorManagerStandIn>(
            road->app.dispatcher, road->app.logger, road->app.configDir().toStdString(),
            [] { return clockMs.load(); });
        sd::SensorConfig gps;
        gps.type = sd::Position;
        gps.id = "GPS1";
        gps.name = "GPS1";
        gps.priority = 1;
        gps.timeout = 3000;
        gps.enabled = true;
        manager->setSensors({gps});
        App::GetInstance()->setSensorManager(manager);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setSensorManager(road->sensorManager);
        manager.reset();
        delete road;
        road = nullptr;
    }
    static bool settle() { return manager->waitIdle() && road->app.dispatcher->flush(); }

    static inline std::atomic<int64_t> clockMs{1000000};
    static inline std::shared_ptr<platform::SensorManagerStandIn> manager;
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* DeadReckoningRoadTest::road = nullptr;

TEST_F(DeadReckoningRoadTest, LostGnssGivesDeadReckonedPositionsWithAWarningLabel)
{
    NavigationWidgetModel* panel = App::GetInstance()->GetGui()->m_navigationWidgetModel;
    ASSERT_NE(panel, nullptr);
    manager->setManualHeading(sd::ManualHeading{90.0, true});
    manager->setManualSpeed(sd::ManualSpeed{12.0, true});
    auto fix = std::make_shared<sd::GnssLatLon>();
    fix->lat = 52.6;
    fix->lon = 5.3;
    fix->modeIndicator = 'A';
    manager->inject(0, fix, "GPS1");
    ASSERT_TRUE(settle());
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return std::abs(App::GetInstance()->GetOwnShip()->position().longitude() - 5.3) < 1e-9;
    }));
    EXPECT_FALSE(manager->isDeadReckoningActive());

    QSignalSpy labels(panel, &NavigationWidgetModel::dataTypeSensorChanged);
    clockMs += 3001;
    ASSERT_TRUE(settle());
    EXPECT_TRUE(manager->isDeadReckoningActive());
    clockMs += 1000;
    ASSERT_TRUE(settle());
    // Reckoned on eastward from the last fix.
    ASSERT_TRUE(ecs_test::waitUntil([] { return App::GetInstance()->GetOwnShip()->position().longitude() > 5.3; }));
    EXPECT_NEAR(App::GetInstance()->GetOwnShip()->position().latitude(), 52.6, 1e-6);
    ASSERT_TRUE(ecs_test::waitUntil([&labels] {
        for (const auto& call : labels) {
            if (call[0].value<NavigationWidgetModel::E_NavDataRoles>() == NavigationWidgetModel::POS_ROLE &&
                call[1].value<NavigationWidgetModel::E_DataTypeState>() == NavigationWidgetModel::DataState_Warning) {
                return true;
            }
        }
        return false;
    }));
}

} // namespace
