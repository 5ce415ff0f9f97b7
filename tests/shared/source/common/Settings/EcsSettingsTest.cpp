#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "Settings/EcsSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::EcsSettings;
using EcsKey = EcsSettings::E_EcsSettings;

namespace {

class EcsSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;

    std::vector<std::string> engineCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& entry : modules.sdk->callLog()->entries()) {
            if (entry.rfind("SdkManager::setLanguage", 0) == 0 ||
                entry.rfind("ManualUpdateManager::setUserObjectsVisible", 0) == 0 ||
                entry.rfind("RadarOverlayManager::setRadarSetting", 0) == 0) {
                calls.push_back(entry);
            }
        }
        return calls;
    }
};

} // namespace

TEST_F(EcsSettingsTest, FirstLoadPassesLanguageUserObjectsAndOverlayColourToTheChartEngine)
{
    EcsSettings settings(env.directory());
    QSignalSpy spy(&settings, &EcsSettings::settingChanged);

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_EQ(spy.count(), EcsSettings::LENGTH);
    EXPECT_EQ(engineCalls(), (std::vector<std::string>{"SdkManager::setLanguage(ru-RU)",
                                                       "ManualUpdateManager::setUserObjectsVisible(true)",
                                                       "RadarOverlayManager::setRadarSetting(-1,1028,0)"}));
    EXPECT_TRUE(env.log().contains("Application Settings not found. Copy from resources: "
                                   ":/Tarne/defaults_settings/ecs.json to:" +
                                   env.path("ecs.json").toStdString()));
    EXPECT_TRUE(env.log().contains("Ecs settings created from resources"));
    EXPECT_EQ(settings.getSetting(EcsSettings::NAV_WIDGET_DATA_ORDER_AND_VISIBLE).toList().size(), 10);
}

TEST_F(EcsSettingsTest, LanguageChangeReachesTheEngineAtOnceAndIsSaved)
{
    EcsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    modules.sdk->callLog()->clear();

    settings.setSetting(EcsSettings::SYSTEM_LANGUAGE, "zh-CN");

    EXPECT_EQ(engineCalls(), std::vector<std::string>{"SdkManager::setLanguage(zh-CN)"});
    EXPECT_EQ(env.readObject("ecs.json").value("SYSTEM_LANGUAGE").toString(), "zh-CN");
}

TEST_F(EcsSettingsTest, WaterLevelChangesMarkTheWaterLevelEnteredFirst)
{
    for (const EcsKey key : {EcsSettings::EXCEEDING_WATER_LEVEL, EcsSettings::WATER_LEVEL_DURATION}) {
        SCOPED_TRACE(static_cast<int>(key));
        ecs_test::SettingsTestEnvironment caseEnv;
        EcsSettings settings(caseEnv.directory());
        ASSERT_TRUE(settings.loadSettings());
        QSignalSpy spy(&settings, &EcsSettings::settingChanged);

        settings.setSetting(key, 1.5);
        // Again, with the flag already set: the flag is signalled again all the same.
        settings.setSetting(key, 2.5);

        ASSERT_EQ(spy.count(), 4);
        EXPECT_EQ(spy.at(0).at(0).value<EcsKey>(), EcsSettings::WATER_LEVEL_IS_INITIALIZED);
        EXPECT_TRUE(spy.at(0).at(1).toBool());
        EXPECT_EQ(spy.at(1).at(0).value<EcsKey>(), key);
        EXPECT_EQ(spy.at(2).at(0).value<EcsKey>(), EcsSettings::WATER_LEVEL_IS_INITIALIZED);
        EXPECT_EQ(spy.at(3).at(0).value<EcsKey>(), key);
        const QJsonObject written = caseEnv.readObject("ecs.json");
        EXPECT_TRUE(written.value("WATER_LEVEL_IS_INITIALIZED").toBool());
        EXPECT_DOUBLE_EQ(written.value(settings.keyName(key)).toDouble(), 2.5);
    }
}

TEST_F(EcsSettingsTest, WaterLevelFlagReachesTheFileOnlyWithTheKeysSave)
{
    EcsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());

    settings.setSetting(EcsSettings::EXCEEDING_WATER_LEVEL, 0.7, false);

    EXPECT_TRUE(settings.getSetting(EcsSettings::WATER_LEVEL_IS_INITIALIZED).toBool());
    EXPECT_FALSE(env.readObject("ecs.json").value("WATER_LEVEL_IS_INITIALIZED").toBool());
}

TEST_F(EcsSettingsTest, MissingCollaboratorsAreReportedAndTheValueIsStillKept)
{
    EcsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    modules.sdk->setManagerAvailable("ManualUpdateManager", false);
    modules.sdk->setManagerAvailable("RadarOverlayManager", false);
    env.log().clear();

    settings.setSetting(EcsSettings::USER_CHART_OBJECTS_VISIBLE, false);
    settings.setSetting(EcsSettings::USER_CHART_OBJECTS_VISIBLE, true);

    EXPECT_EQ(env.log().count("user objects is nullptr"), 2);
    EXPECT_TRUE(env.readObject("ecs.json").value("USER_CHART_OBJECTS_VISIBLE").toBool());
    EXPECT_FALSE(settings.onEcsSettingChanged(EcsSettings::RADAR_OVERLAY_COLOR, 2));
    EXPECT_TRUE(settings.onEcsSettingChanged(EcsSettings::USER_CHART_OBJECTS_VISIBLE, true));

    ecs_test::AppModules::App()->setSdkManager({});
    EXPECT_FALSE(settings.onEcsSettingChanged(EcsSettings::SYSTEM_LANGUAGE, "en-EN"));
    EXPECT_TRUE(settings.onEcsSettingChanged(EcsSettings::UNITS_DEPTH, 1));
}
