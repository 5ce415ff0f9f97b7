/*
 * Sends wind readings and a source switch through the dispatcher of a running app and checks what
 * the wind model then shows to QML. The app is started once and shared by both tests, so the model
 * keeps its state from one to the next. Injected events reach the model later, which is why the
 * tests poll it with a time limit and do not read it straight after the injection.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <cmath>

#include "GUI/GuiBase.h"
#include "GUI/Wind/WindQmlModel.h"
#include "SensorRoad.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::WindQmlModel;
namespace sd = velmora::sensors;

namespace {

class WindRoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The lambda is the start condition: the tests may use the app only once its sensors
        // object exists.
        road->app.start([] { return App::GetInstance()->GetSensors() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* WindRoadTest::road = nullptr;

TEST_F(WindRoadTest, AnemometerDataFromTheDispatcherThreadReachTheWindModel)
{
    auto* model = App::GetInstance()->GetGui()->m_windQmlModel;
    ASSERT_NE(model, nullptr);
    for (int i = 0; i < 200; ++i) {
        auto datum = std::make_shared<sd::AnemometerData>();
        datum->windType = 2;
        datum->angle = static_cast<float>(i % 360);
        datum->speed = 12.0f;
        datum->speedUnit = 0;
        sd::SensorDataEvent event;
        event.dataType = sd::datatype::Anemometer;
        event.data = datum;
        event.sensorId = "WIND1";
        road->app.dispatcher->inject(14, event);
    }
    // An empty queue does not yet mean an updated model, so the wait on the model follows.
    ASSERT_TRUE(road->app.dispatcher->flush());
    ASSERT_TRUE(ecs_test::waitUntil([model] { return model->windAvailable() && model->availableWindTypes().size() == 3; }));
    model->displayWindTypeChanged(WindQmlModel::WIND_RELATIVE);
    ASSERT_TRUE(ecs_test::waitUntil([model] {
        const QVariantList info = model->windInfo();
        // The last of the 200 readings has angle 199 % 360 = 199, so this waits until the newest
        // one has arrived.
        return info.size() == 5 && std::abs(info[1].toDouble() - 199.0) < 1e-9;
    }));
    // Metres per second become knots: 12 * 3600 / 1852 is about 23.33.
    EXPECT_NEAR(model->windInfo()[0].toDouble(), 12 * 3600.0 / 1852.0, 1e-5);
    QQmlContext* context = App::GetInstance()->getEngine()->rootContext();
    EXPECT_EQ(context->contextProperty("windModel").value<QObject*>(), model);
}

TEST_F(WindRoadTest, TheWindSourceSwitchedToNoneHidesTheWind)
{
    auto* model = App::GetInstance()->GetGui()->m_windQmlModel;
    auto datum = std::make_shared<sd::AnemometerData>();
    datum->windType = 0;
    datum->speed = 5.0f;
    sd::SensorDataEvent event;
    event.dataType = sd::datatype::Anemometer;
    event.data = datum;
    event.sensorId = "WIND1";
    road->app.dispatcher->inject(14, event);
    ASSERT_TRUE(ecs_test::waitUntil([model] { return model->windAvailable(); }));
    road->app.dispatcher->inject(13, sd::SwitchSensor{sd::Weather, sd::datatype::Anemometer, {}, ""});
    ASSERT_TRUE(road->app.dispatcher->flush());
    EXPECT_TRUE(ecs_test::waitUntil([model] { return !model->windAvailable(); }));
}

} // namespace
