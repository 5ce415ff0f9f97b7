/*
 * Starts the whole application on a prepared settings file and checks that it comes up in radar
 * mode. The file must be complete on disk before start is called; the callback then samples the
 * mode, and the later checks look at the radar manager, the sensor model and the main scene.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "Mode/AppModeManager.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "StartedApplication.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::AppModeManager;
using velmora::ecs::RadarModeManager;

// The console left in radar mode starts again in it as soon as the scenes exist, although no
// radar is chosen yet (so the radar-mode button is disabled).
TEST(AppModeStartTest, StoredRadarModeIsEnteredWhenTheScenesAreReady)
{
    ecs_test::StartedApplication app;
    QFile defaults(":/Tarne/defaults_settings/ecs.json");
    ASSERT_TRUE(defaults.open(QIODevice::ReadOnly));
    // The shipped defaults are the base, so only the two inserted keys differ from them.
    QJsonObject ecs = QJsonDocument::fromJson(defaults.readAll()).object();
    ecs.insert("APPLICATION_MODE", 1);
    ecs.insert("RADAR_MODE_RANGE", 6.0);
    QDir().mkpath(app.configDir());
    QFile stored(app.configDir() + "ecs.json");
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly | QIODevice::Truncate));
    stored.write(QJsonDocument(ecs).toJson());
    // Closing flushes the buffered text, so the start-up can read the full file.
    stored.close();

    // Stays false if the callback never runs or finds no mode manager, so the assertion after
    // start catches those cases too.
    bool radarBeforeReady = false;
    app.start([&] {
        // Checked on the first look after scenesReady.
        AppModeManager* modes = App::GetInstance()->GetAppModeManager();
        radarBeforeReady = modes != nullptr && modes->mode() == AppModeManager::Radar;
        return true;
    });
    ASSERT_TRUE(radarBeforeReady);
    // The cast yields null for a missing manager or one of another type, and the assertion stops
    // the test before it is used.
    auto* radar = dynamic_cast<RadarModeManager*>(App::GetInstance()->GetAppModeManager()->getManager(AppModeManager::Radar));
    ASSERT_NE(radar, nullptr);
    EXPECT_TRUE(radar->isRadarModeOn());
    EXPECT_DOUBLE_EQ(radar->range(), 6.0);
    // Index -1 confirms the premise that no radar is chosen, so radar mode did not depend on a
    // selection.
    EXPECT_EQ(App::GetInstance()->GetGui()->m_radarSensorSettingsModel->currentRadarIndex(), -1);
    EXPECT_TRUE(app.logger->contains("mode:1 activated"));
    auto* scene = dynamic_cast<platform::SdkScene*>(App::GetInstance()->GetGui()->getScene("main", 0)->getSDKScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->displaySettings()[1].toInt(), 1);
}
