#include <QDir>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "AppModules.h"
#include "Settings/SensorSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::SensorSettings;
using SensorKey = SensorSettings::E_SensorSettings;

namespace {

class SensorSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
};

} // namespace

TEST_F(SensorSettingsTest, LoadGivesADeviceNameWithoutNumberTheNumberOne)
{
    struct Case {
        const char* stored;
        const char* loaded;
    };
    for (const Case& c : {Case{"ECDIS", "ECDIS.1"}, Case{"ECDIS.2", "ECDIS.2"}, Case{"A.B.C", "A.B.C"}, Case{"", ".1"}}) {
        SCOPED_TRACE(c.stored);
        ecs_test::SettingsTestEnvironment caseEnv;
        caseEnv.write("sensors.json", QStringLiteral("{\"VDR_IMAGE_FORMAT\": 1, \"VDR_SFI\": \"VR0001\", "
                                                     "\"VDR_ACTIVE_INTERVAL\": 15, \"VDR_START_SHIFT\": 3, "
                                                     "\"DEVICE_NAME\": \"%1\", \"LOCATION\": \"BRIDGE\"}")
                                          .arg(c.stored)
                                          .toUtf8());
        SensorSettings settings(caseEnv.directory());
        ASSERT_TRUE(settings.loadSettings());
        EXPECT_EQ(settings.getSetting(SensorSettings::DEVICE_NAME).toString(), c.loaded);
        EXPECT_EQ(caseEnv.readObject("sensors.json").value("DEVICE_NAME").toString(), c.loaded);
        // The load never derives the start shift.
        EXPECT_EQ(settings.getSetting(SensorSettings::VDR_START_SHIFT).toInt(), 3);
    }
}

TEST_F(SensorSettingsTest, DeviceNumberGivesTheVdrStartShift)
{
    struct Case {
        const char* name;
        int shift;
        bool notExecutedLogged;
    };
    const Case cases[] = {
        {"Bridge.1", 8, false}, {"Bridge.2", 12, false}, {"Bridge.3", 5, false}, {"Bridge.12", 5, false},
        {".1", 8, false},       {"Bridge", 5, true},     {"A.B.2", 5, true},     {"Bridge.", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs_test::SettingsTestEnvironment caseEnv;
        SensorSettings settings(caseEnv.directory());
        ASSERT_TRUE(settings.loadSettings());
        settings.setSetting(SensorSettings::VDR_START_SHIFT, 5);
        QSignalSpy spy(&settings, &SensorSettings::settingChanged);

        settings.setSetting(SensorSettings::DEVICE_NAME, c.name);

        EXPECT_EQ(settings.getSetting(SensorSettings::DEVICE_NAME).toString(), c.name);
        EXPECT_EQ(settings.getSetting(SensorSettings::VDR_START_SHIFT).toInt(), c.shift);
        EXPECT_EQ(caseEnv.readObject("sensors.json").value("VDR_START_SHIFT").toInt(), c.shift);
        EXPECT_EQ(caseEnv.log().contains("loadDefaultSettingsForEcdis not executed"), c.notExecutedLogged);
        ASSERT_EQ(spy.count(), c.shift != 5 ? 2 : 1);
        EXPECT_EQ(spy.at(0).at(0).value<SensorKey>(), SensorSettings::DEVICE_NAME);
        if (c.shift != 5) {
            EXPECT_EQ(spy.at(1).at(0).value<SensorKey>(), SensorSettings::VDR_START_SHIFT);
        }
    }
}

TEST_F(SensorSettingsTest, WithoutASensorManagerTheShiftStays)
{
    SensorSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    ecs_test::AppModules::App()->setSensorManager({});

    settings.setSetting(SensorSettings::DEVICE_NAME, "Bridge.2");

    EXPECT_EQ(settings.getSetting(SensorSettings::VDR_START_SHIFT).toInt(), 8);
    EXPECT_TRUE(env.log().contains("sensor manager is nullptr"));
}

TEST_F(SensorSettingsTest, PointingTheFileAtAnotherDirectoryNamesTheNewPath)
{
    SensorSettings settings(env.directory());
    const QString other = env.directory() + "other";
    ASSERT_TRUE(QDir().mkpath(other));

    EXPECT_FALSE(settings.setConfigDirPath(env.directory() + "missing"));
    EXPECT_TRUE(env.log().contains("no such settings dir: " + (env.directory() + "missing").toStdString()));
    EXPECT_EQ(settings.filePath(), env.directory() + "sensors.json");

    ASSERT_TRUE(settings.setConfigDirPath(other));
    EXPECT_EQ(settings.filePath(), other + "/sensors.json");
    EXPECT_TRUE(env.log().contains("Sensor current file path: " + (other + "/sensors.json").toStdString()));
}
