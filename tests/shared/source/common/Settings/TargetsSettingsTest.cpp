#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "Settings/TargetsSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::TargetsSettings;
using TargetsKey = TargetsSettings::E_TargetsSettings;

namespace {

class TargetsSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;

    std::vector<std::string> propertyCalls() const
    {
        std::vector<std::string> calls;
        for (const std::string& entry : modules.sdk->callLog()->entries()) {
            if (entry.find("::setProperty(") != std::string::npos) {
                calls.push_back(entry);
            }
        }
        return calls;
    }
};

} // namespace

TEST_F(TargetsSettingsTest, FirstLoadPushesEveryCodedKeyInKeyOrder)
{
    TargetsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());

    const std::vector<std::string> expected{
        "AisManager::setProperty(0,false)",     "AisManager::setProperty(2041,false)",
        "ArpaManager::setProperty(2041,false)", "AisManager::setProperty(2014,1)",
        "ArpaManager::setProperty(2014,1)",     "AisManager::setProperty(2015,120)",
        "ArpaManager::setProperty(2015,120)",   "AisManager::setProperty(2073,false)",
        "ArpaManager::setProperty(2073,false)", "AisManager::setProperty(2074,true)",
        "AisManager::setProperty(2017,1)",      "AisManager::setProperty(2076,true)",
        "AisManager::setProperty(2018,5)",      "ArpaManager::setProperty(2018,5)",
        "AisManager::setProperty(2072,true)",   "ArpaManager::setProperty(2072,true)",
        "AisManager::setProperty(2019,5)",      "ArpaManager::setProperty(2019,5)",
        "AisManager::setProperty(2042,true)",   "AisManager::setProperty(2079,1000)",
        "AisManager::setProperty(2080,1000)",   "AisManager::setProperty(2081,1000)",
        "ArpaManager::setProperty(0,true)",     "ArpaManager::setProperty(2064,true)",
    };
    EXPECT_EQ(propertyCalls(), expected);
    EXPECT_EQ(modules.calls("AisManager::setProperty").size(), 15u);
    EXPECT_EQ(modules.calls("ArpaManager::setProperty").size(), 9u);
}

TEST_F(TargetsSettingsTest, EachKeyReachesItsManagersUnderItsCode)
{
    struct Case {
        TargetsKey key;
        QVariant value;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {TargetsSettings::AIS_CPA, 2.5, {"AisManager::setProperty(2014,2.5)", "ArpaManager::setProperty(2014,2.5)"}},
        {TargetsSettings::AIS_TCPA, 360, {"AisManager::setProperty(2015,360)", "ArpaManager::setProperty(2015,360)"}},
        {TargetsSettings::AIS_AUTOACTIVATION, false, {"AisManager::setProperty(2074,false)"}},
        {TargetsSettings::AIS_DANGER_ALERT, false, {"AisManager::setProperty(2076,false)"}},
        {TargetsSettings::ARPA_TargetsAssociationEnabled, false, {"ArpaManager::setProperty(2064,false)"}},
        {TargetsSettings::ARPA_Show, false, {"ArpaManager::setProperty(0,false)"}},
        {TargetsSettings::AIS_SART_ALERT, false, {}},
        {TargetsSettings::AIS_ATON_SART_ALERT_DISTANCE, 4.0, {}},
    };
    TargetsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    for (const Case& c : cases) {
        SCOPED_TRACE(settings.keyName(c.key).toStdString());
        modules.sdk->callLog()->clear();
        settings.setSetting(c.key, c.value);
        EXPECT_EQ(propertyCalls(), c.calls);
    }
}

TEST_F(TargetsSettingsTest, FileIsWrittenBeforeListenersHearOfTheChange)
{
    TargetsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    QJsonValue seenInFile;
    QObject::connect(&settings, &TargetsSettings::settingChanged, [&](TargetsKey, QVariant) {
        seenInFile = env.readObject("targets.json").value("AIS_CPA");
    });

    settings.setSetting(TargetsSettings::AIS_CPA, 2.5);

    EXPECT_DOUBLE_EQ(seenInFile.toDouble(), 2.5);
}

TEST_F(TargetsSettingsTest, WithoutSaveTheValueIsPushedButNotWritten)
{
    TargetsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    modules.sdk->callLog()->clear();

    settings.setSetting(TargetsSettings::AIS_DANGER_RADIUS, 7.5, false);

    EXPECT_EQ(propertyCalls(), (std::vector<std::string>{"AisManager::setProperty(2018,7.5)",
                                                         "ArpaManager::setProperty(2018,7.5)"}));
    EXPECT_DOUBLE_EQ(env.readObject("targets.json").value("AIS_DANGER_RADIUS").toDouble(), 5.0);
}

TEST_F(TargetsSettingsTest, NothingReachesEitherManagerWhenOneIsMissing)
{
    TargetsSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    modules.sdk->callLog()->clear();
    modules.sdk->setManagerAvailable("ArpaManager", false);

    settings.setSetting(TargetsSettings::AIS_SHOW, true);

    EXPECT_TRUE(propertyCalls().empty());
    EXPECT_TRUE(env.log().contains("onTargetsSettingChanged()  Arpa manager is nullptr"));
    EXPECT_TRUE(settings.getSetting(TargetsSettings::AIS_SHOW).toBool());
}
