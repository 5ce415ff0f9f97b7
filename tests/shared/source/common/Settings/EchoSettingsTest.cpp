#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "SettingsTestEnvironment.h"
#include "support/TestUtils.h"

using velmora::ecs::settings::EchoSettings;
using EchoKey = EchoSettings::E_EchoSettings;
using ecs_test::FakeSensorManager;

namespace {

class EchoSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;

    // The payloads of event 58 sent so far.
    std::vector<int> sentChoices()
    {
        modules.dispatcher->flush();
        std::vector<int> choices;
        for (const auto& event : modules.dispatcher->sent(58)) {
            choices.push_back(std::any_cast<int>(event.payload));
        }
        return choices;
    }

    static QVariantMap record(int sentIndex)
    {
        QVariantMap params = EchoSettings::defaultParameters();
        params.insert("sentIndex", sentIndex);
        return params;
    }
};

} // namespace

TEST_F(EchoSettingsTest, FirstStartPassesOverTheNullParameterMap)
{
    EchoSettings settings(env.directory());
    QSignalSpy spy(&settings, &EchoSettings::settingChanged);

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_TRUE(settings.getRestoredSettings().isEmpty());
    EXPECT_EQ(spy.count(), EchoSettings::LENGTH - 1);
    EXPECT_FALSE(env.log().contains("ECHOSOUNDERS_PARAMS"));
    EXPECT_EQ(settings.getParameters("any"), EchoSettings::defaultParameters());
    EXPECT_EQ(settings.getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString(), "-1");
}

TEST_F(EchoSettingsTest, SetActsOnlyOnAChange)
{
    EchoSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    QSignalSpy spy(&settings, &EchoSettings::settingChanged);
    env.log().clear();

    settings.setSetting(EchoSettings::CURRENT_SCALE, 20);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(env.log().contains("Echo settings saved"));

    settings.setSetting(EchoSettings::CURRENT_SCALE, 50);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(env.readObject("echo.json").value("CURRENT_SCALE").toInt(), 50);
}

TEST_F(EchoSettingsTest, SentenceChoiceReachesTheLogbook)
{
    EchoSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());

    // "-1" has no record: the default record's sentence.
    settings.initialize();
    EXPECT_EQ(sentChoices(), std::vector<int>{0});

    struct Step {
        const char* name;
        std::function<void()> act;
        std::vector<int> added;
    };
    const Step steps[] = {
        {"record for the current one", [&] { settings.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "A");
                                            settings.modifyParameters("A", record(1)); }, {0, 1}},
        {"record for another one", [&] { settings.modifyParameters("B", record(0)); }, {1}},
        {"no current echo sounder", [&] { settings.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, ""); }, {-1}},
        {"back to A", [&] { settings.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "A"); }, {1}},
        {"unrelated key", [&] { settings.setSetting(EchoSettings::CURRENT_SCALE, 100); }, {}},
        {"record without a sentence", [&] { settings.modifyParameters("A", QVariantMap{{"ze", 1.0}}); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        modules.dispatcher->clearSent();
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(sentChoices(), step.added);
    }
    EXPECT_EQ(settings.getParameters("A"), (QVariantMap{{"ze", 1.0}}));
}

TEST_F(EchoSettingsTest, ReloadKeepsHeldRecordsWhenTheFileHasNone)
{
    EchoSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "A");
    settings.modifyParameters("A", record(1));
    settings.initialize();
    modules.dispatcher->flush();
    modules.dispatcher->clearSent();

    QJsonObject file = env.readObject("echo.json");
    file.insert("ECHOSOUNDERS_PARAMS", QJsonValue::Null);
    file.insert("CURRENT_ECHOSOUNDER", -1);
    env.write("echo.json", QJsonDocument(file).toJson());
    ASSERT_TRUE(settings.loadSettings());
    QCoreApplication::processEvents();

    EXPECT_EQ(settings.getParameters("A"), record(1));
    EXPECT_EQ(sentChoices(), std::vector<int>{0});
}

TEST_F(EchoSettingsTest, RecordsOfRemovedEchoSoundersGo)
{
    EchoSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.modifyParameters("kept", record(1));
    settings.modifyParameters("disabled", record(0));
    settings.modifyParameters("removed", record(0));
    modules.sensors->setConfigs({FakeSensorManager::sensor(velmora::sensors::Echo, "kept", "Echo 1", true),
                                 FakeSensorManager::sensor(velmora::sensors::Echo, "disabled", "Echo 2", false),
                                 FakeSensorManager::sensor(velmora::sensors::Position, "removed", "GNSS", true)});

    settings.rewriteSensors();

    const QJsonObject records = env.readObject("echo.json").value("ECHOSOUNDERS_PARAMS").toObject();
    EXPECT_EQ(records.keys(), (QStringList{"disabled", "kept"}));
}

TEST_F(EchoSettingsTest, CurrentEchoNameIsThatOfTheEnabledCurrentOne)
{
    EchoSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    modules.sensors->setConfigs({FakeSensorManager::sensor(velmora::sensors::Echo, "e1", "Bow echo", true),
                                 FakeSensorManager::sensor(velmora::sensors::Echo, "e2", "Stern echo", false)});
    struct Case {
        const char* current;
        const char* name;
    };
    for (const Case& c : {Case{"e1", "Bow echo"}, Case{"e2", ""}, Case{"", ""}, Case{"e9", ""}}) {
        SCOPED_TRACE(c.current);
        settings.setSetting(EchoSettings::CURRENT_ECHOSOUNDER, c.current);
        EXPECT_EQ(settings.getCurrentEchoName(), c.name);
    }
}

TEST_F(EchoSettingsTest, TransducerOffsetsAreComparedWithTheDesignedDraught)
{
    velmora::application_settings::ApplicationPaths paths;
    paths[4] = env.directory().toStdString();
    auto* root = new velmora::ecs::settings::Settings(paths, ecs_test::AppModules::App());
    ASSERT_TRUE(root->loadSettings());
    EchoSettings* settings = root->echoSettings();
    QSignalSpy spy(settings, &EchoSettings::showInfo);
    struct Case {
        double draught;
        bool equal;
    };
    for (const Case& c : {Case{4.5, true}, Case{4.6, false}}) {
        root->vesselSettings()->setSetting(velmora::ecs::settings::VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE,
                                           c.draught);
        spy.clear();
        settings->checkZeZk(1.2, 3.3);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString().contains(QStringLiteral("≠")), !c.equal);
    }
    delete root;
}
