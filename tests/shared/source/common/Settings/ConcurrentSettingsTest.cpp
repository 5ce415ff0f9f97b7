#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "AppModules.h"
#include "Settings/Settings.h"
#include "SettingsTestEnvironment.h"

using namespace velmora::ecs::settings;

// The GUI thread, the dispatcher's thread and a pool thread read and write settings at once:
// the values stay whole and the files end with the newest values.
TEST(ConcurrentSettingsTest, ThreeThreadsReadAndWriteAtOnce)
{
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    velmora::application_settings::ApplicationPaths paths;
    paths[4] = env.directory().toStdString();
    Settings root(paths);
    ASSERT_TRUE(root.loadSettings());
    const QString current = root.appDirectories().currentConfigDirectory;

    constexpr int kRounds = 150;
    std::atomic<int> ready{0};
    auto waitForAll = [&ready] {
        ready.fetch_add(1);
        while (ready.load() < 3) {
            std::this_thread::yield();
        }
    };

    // The sensor path: echo sounder changes, the position error source, the active route.
    std::thread dispatcherThread([&] {
        waitForAll();
        for (int i = 0; i < kRounds; ++i) {
            root.echoSettings()->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, QStringLiteral("echo-%1").arg(i));
            EXPECT_TRUE(root.vesselSettings()->getSetting(VesselSettings::RMS_FROM_SENSOR).isValid());
            root.commonData()->setCommonData(CommonData::ACTIVATED_ROUTE_ID, QStringLiteral("route-%1").arg(i));
        }
    });
    // Route printing and the targets worker: unit and target reads, the device location.
    std::thread poolThread([&] {
        waitForAll();
        for (int i = 0; i < kRounds; ++i) {
            EXPECT_EQ(root.ecsSettings()->getSetting(EcsSettings::UNITS_DISTANCE).toInt(), 0);
            EXPECT_EQ(root.targetsSettings()->getSetting(TargetsSettings::AIS_MAX_CAPACITY_AIS).toInt(), 1000);
            root.sensorSettings()->setSetting(SensorSettings::LOCATION, QStringLiteral("DECK-%1").arg(i));
            root.commonData()->getCommonData(CommonData::SCENES_SCALES);
        }
    });
    waitForAll();
    for (int i = 0; i < kRounds; ++i) {
        root.vesselSettings()->setSetting(VesselSettings::MANUAL_RMS, i);
        root.echoSettings()->setSetting(EchoSettings::CURRENT_SCALE, i % 2 == 0 ? 50 : 100);
        root.commonData()->saveCommonData();
        EXPECT_TRUE(root.echoSettings()->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).isValid());
    }
    dispatcherThread.join();
    poolThread.join();
    root.commonData()->saveCommonData();

    const QString lastEcho = QStringLiteral("echo-%1").arg(kRounds - 1);
    EXPECT_EQ(root.echoSettings()->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString(), lastEcho);
    const QJsonObject echo = env.readObject("application-ecs/current_config/echo.json");
    EXPECT_EQ(echo.value("CURRENT_ECHOSOUNDER").toString(), lastEcho);
    EXPECT_EQ(echo.value("CURRENT_SCALE").toInt(), 100);
    EXPECT_EQ(echo.size(), EchoSettings::LENGTH - 1);
    EXPECT_EQ(env.readObject("application-ecs/current_config/vessel.json").value("MANUAL_RMS").toInt(), kRounds - 1);
    EXPECT_EQ(env.readObject("application-ecs/current_config/sensors.json").value("LOCATION").toString(),
              QStringLiteral("DECK-%1").arg(kRounds - 1));
    EXPECT_EQ(env.readObject("application-ecs/current_config/common_data.json").value("ACTIVATED_ROUTE_ID").toString(),
              QStringLiteral("route-%1").arg(kRounds - 1));
    EXPECT_TRUE(QDir(current).entryList(QDir::Hidden | QDir::Files).filter(".json.").isEmpty());
}
