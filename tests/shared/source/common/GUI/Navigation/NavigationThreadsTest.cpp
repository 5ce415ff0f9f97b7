#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QThreadPool>

#include <atomic>
#include <thread>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Navigation/NavigationWidgetModel.h"
#include "HostedWindow.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::NavigationWidgetModel;
namespace sd = velmora::sensors;

namespace {

// Troubles and sensor data from the dispatcher's thread and area names from the pool, all at
// once, while the panel in the window reads the model on the GUI thread. Run under
// ThreadSanitizer this is the check that the model is touched on the GUI thread only.
class NavigationThreadsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* NavigationThreadsTest::road = nullptr;

TEST_F(NavigationThreadsTest, TroublesDataAndAreaNamesFromOtherThreads)
{
    NavigationWidgetModel* model = App::GetInstance()->GetGui()->m_navigationWidgetModel;
    ASSERT_NE(model, nullptr);
    constexpr int kRounds = 2000;
    for (int i = 0; i < kRounds; ++i) {
        const sd::SensorTrouble trouble{"GPS" + std::to_string(i % 7), i % 12, i % 34, "GGA"};
        road->app.dispatcher->inject(i % 3 == 2 ? 24 : 23, trouble);
        auto fix = std::make_shared<sd::GnssLatLon>();
        fix->lat = 52.0 + i * 1e-6;
        fix->lon = 5.0;
        fix->modeIndicator = i % 2 ? 'A' : 'N';
        sd::SensorDataEvent event;
        event.dataType = 0;
        event.data = fix;
        event.sensorId = i % 5 ? "GPS1" : "EP";
        road->app.dispatcher->inject(14, event);
    }
    // Threads of their own stand in for the pool's: their start and join are what the
    // sanitizer can see, unlike the pool's hand-over inside Qt.
    std::atomic<int> names{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([model, t, &names] {
            for (int i = 0; i < 50; ++i) {
                model->setAreaName(QString("Area %1").arg(t * 50 + i));
                model->setDistMark(DistanceMarkInfo{true, double(i), L"412"});
                ++names;
            }
        });
    }
    // The GUI thread reads while the others write.
    int reads = 0;
    qsizetype shown = 0;
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        ++reads;
        shown += model->sensorsStatusList().size() + model->areaName().size();
        return names.load() == 200 && road->app.dispatcher->flush();
    }, 60000));
    for (auto& worker : workers) {
        worker.join();
    }
    ASSERT_TRUE(ecs_test::waitUntil([model] { return model->areaName().startsWith("Area"); }));
    QCoreApplication::processEvents();
    QQuickItem* button = ecs_test::findItem(ecs_test::mainWindow()->contentItem(), "sensorTroubleButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->isVisible(), !model->sensorsStatusList().isEmpty());
    EXPECT_GT(reads, 0);
    EXPECT_GE(shown, 0);
}

} // namespace
