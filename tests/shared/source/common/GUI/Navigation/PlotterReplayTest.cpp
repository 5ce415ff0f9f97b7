#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <memory>

#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "HostedWindow.h"
#include "SensorRoad.h"
#include "TestUtils.h"
#include "sensors/SensorManagerStandIn.h"

using velmora::ecs::App;

namespace {

QString plotterTextOf(const QString& row, const QString& part)
{
    QQuickItem* item = ecs_test::findItem(ecs_test::findItem(ecs_test::mainWindow()->contentItem(), row), part);
    return item != nullptr ? item->property("text").toString() : QString("<missing>");
}

void plotterScreenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    QDir().mkpath(dir);
    EXPECT_TRUE(ecs_test::mainWindow()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

// A sailing yacht's plotter capture played by the sensor-manager stand-in (its demonstration
// sensors) into the started application: the panel fills from it.
class PlotterReplayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
        manager = std::make_shared<platform::SensorManagerStandIn>(
            road->app.dispatcher, road->app.logger, road->app.configDir().toStdString(),
            [] { return clockMs.load(); });
        App::GetInstance()->setSensorManager(manager);
    }
    static void TearDownTestSuite()
    {
        manager->stopSources();
        App::GetInstance()->setSensorManager(road->sensorManager);
        manager.reset();
        delete road;
        road = nullptr;
    }

    static inline std::atomic<int64_t> clockMs{1000000};
    static inline std::shared_ptr<platform::SensorManagerStandIn> manager;
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* PlotterReplayTest::road = nullptr;

TEST_F(PlotterReplayTest, FillsThePanel)
{
    ASSERT_TRUE(manager->replayFile(ECS_TESTDATA_DIR "/nmea/plotter-ijsselmeer.log", 10.0, 1.0));
    for (int second = 0; second < 30; ++second) {
        clockMs += 1000;
        ASSERT_TRUE(manager->waitIdle());
        ASSERT_TRUE(road->app.dispatcher->flush());
    }
    ASSERT_TRUE(ecs_test::waitUntil([] { return plotterTextOf("navRow1", "info") == "MAG"; }))
        << plotterTextOf("navRow1", "info").toStdString();
    // The panel lays its values out on its next refresh, from the newest data.
    for (const char* row : {"navRow0", "navRow1", "navRow2", "navRow3", "navRow5"}) {
        SCOPED_TRACE(row);
        EXPECT_TRUE(ecs_test::waitUntil([row] { return plotterTextOf(row, "value") != "N/D"; }));
        EXPECT_FALSE(plotterTextOf(row, "sensorLabel").isEmpty());
    }
    EXPECT_TRUE(plotterTextOf("navRow5", "value").contains("52°5")) << plotterTextOf("navRow5", "value").toStdString();
    // The depth row names its sounder once the depth is judged.
    EXPECT_FALSE(plotterTextOf("navRow4", "sensorLabel").isEmpty());
    // ... and shows the echo sounder's depth, two decimals in metres, in the chosen reference.
    EXPECT_TRUE(ecs_test::waitUntil([] { return plotterTextOf("navRow4", "value").endsWith(" m"); }))
        << plotterTextOf("navRow4", "value").toStdString();
    QObject* echo = App::GetInstance()->GetGui()->m_echoSounderDiagramModel;
    ASSERT_NE(echo, nullptr);
    const double depth = echo->property("currentDepth").toDouble();
    EXPECT_EQ(plotterTextOf("navRow4", "value"), QString::number(depth, 'f', 2) + " m");
    const int reference = echo->property("depthType").toInt();
    QQuickItem* selector = ecs_test::findItem(ecs_test::findItem(ecs_test::mainWindow()->contentItem(), "navRow4"),
                                              "depthReference");
    ASSERT_NE(selector, nullptr);
    ASSERT_TRUE(selector->isVisible());
    const QString before = selector->property("text").toString();
    echo->setProperty("depthType", (reference + 1) % 3);
    EXPECT_NE(selector->property("text").toString(), before);
    echo->setProperty("depthType", reference);
    plotterScreenshot("navigation_panel_replay");

    // The same data on the side panel's "Nav. data" page, the overview chart's neighbour.
    QQuickItem* side = ecs_test::findItem(ecs_test::mainWindow()->contentItem(), "rightLayout");
    ASSERT_NE(side, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(side, "moveTo", Q_ARG(QVariant, 1)));
    QQuickItem* stack = ecs_test::findItem(side, "stackOverview");
    ASSERT_NE(stack, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([stack] {
        auto* page = stack->property("currentItem").value<QQuickItem*>();
        return stack->property("currentIndex").toInt() == 1 && page != nullptr && !stack->property("busy").toBool();
    }));
    // Made after the last fix, the page still shows where the ship is.
    QQuickItem* page = stack->property("currentItem").value<QQuickItem*>();
    QQuickItem* position = ecs_test::findItem(ecs_test::findItem(page, "navRow5"), "value");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->property("text").toString(), plotterTextOf("navRow5", "value"));
    EXPECT_TRUE(position->property("text").toString().contains("52°5")) << position->property("text").toString().toStdString();
    plotterScreenshot("navigation_data_page_replay");
    ASSERT_TRUE(QMetaObject::invokeMethod(side, "moveTo", Q_ARG(QVariant, 0)));
}

} // namespace
