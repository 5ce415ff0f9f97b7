#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "AppModules.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::Settings;

namespace {

class SettingsQmlTest : public ::testing::Test {
protected:
    SettingsQmlTest()
    {
        paths[4] = env.directory().toStdString();
        root = std::make_unique<Settings>(paths);
        EXPECT_TRUE(root->loadSettings());
        engine.rootContext()->setContextProperty("Settings", root.get());
    }

    std::unique_ptr<QObject> create(const QByteArray& qml, const QUrl& url = QUrl("test.qml"))
    {
        QQmlComponent component(&engine);
        component.setData(qml, url);
        std::unique_ptr<QObject> object(component.create());
        EXPECT_TRUE(object) << component.errorString().toStdString();
        return object;
    }

    static QVariant call(QObject* object, const char* function, const QVariant& argument)
    {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument)));
        return result;
    }

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    velmora::application_settings::ApplicationPaths paths;
    std::unique_ptr<Settings> root;
    QQmlEngine engine;
};

} // namespace

TEST_F(SettingsQmlTest, HelpMethodsConvertWithExactFactorsAndBackWithoutDrift)
{
    auto help = create("import HelpMethods 1.0\nHelpMethods {}");
    ASSERT_TRUE(help);
    EcsSettings* ecs = root->ecsSettings();

    struct Case {
        const char* name;
        EcsSettings::E_EcsSettings unitKey;
        int unit;
        const char* read;
        const char* write;
        double stored;
        double shown;
    };
    const Case cases[] = {
        {"NM", EcsSettings::UNITS_DISTANCE, 0, "checkDistanceRead", "checkDistanceWrite", 2.5, 2.5},
        {"km", EcsSettings::UNITS_DISTANCE, 1, "checkDistanceRead", "checkDistanceWrite", 1.0, 1.852},
        {"cables", EcsSettings::UNITS_SMALL_DISTANCE, 0, "checkSmallDistanceRead", "checkSmallDistanceWrite", 0.0108, 0.108},
        {"metres", EcsSettings::UNITS_SMALL_DISTANCE, 1, "checkSmallDistanceRead", "checkSmallDistanceWrite", 0.0108, 20.0016},
        {"feet", EcsSettings::UNITS_VERTICAL_MEASUREMENTS, 1, "checkVerticalMeasureRead", "checkVerticalMeasureWrite", 0.3048, 1.0},
        {"depth feet", EcsSettings::UNITS_DEPTH, 1, "checkDepthRead", "checkDepthWrite", 7.0, 22.965879265091864},
        {"km/h", EcsSettings::UNITS_VESSEL_SPEED, 0, "checkVesselSpeedRead", "checkVesselSpeedWrite", 10.0, 18.52},
        {"kn", EcsSettings::UNITS_VESSEL_SPEED, 1, "checkVesselSpeedRead", "checkVesselSpeedWrite", 10.0, 10.0},
        {"m/s", EcsSettings::UNITS_WIND_SPEED, 1, "checkWindSpeedRead", "checkWindSpeedWrite", 3600.0, 1852.0},
        {"wind km/h", EcsSettings::UNITS_WIND_SPEED, 2, "checkWindSpeedRead", "checkWindSpeedWrite", 1.0, 1.852},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs->setSetting(c.unitKey, c.unit);
        const double shown = call(help.get(), c.read, c.stored).toDouble();
        EXPECT_NEAR(shown, c.shown, 1e-9);
        // Shown and stored back, a hundred times: no drift.
        double value = c.stored;
        for (int i = 0; i < 100; ++i) {
            value = call(help.get(), c.write, call(help.get(), c.read, value)).toDouble();
        }
        EXPECT_DOUBLE_EQ(value, c.stored);
    }
}

TEST_F(SettingsQmlTest, HelpMethodsLabelsFollowTheUnitSettings)
{
    auto help = create("import HelpMethods 1.0\nHelpMethods {}");
    ASSERT_TRUE(help);
    EXPECT_EQ(help->property("unitDistanceLabel").toString(), "NM");
    EXPECT_EQ(help->property("unitSmallDistanceLabel").toString(), "m");
    EXPECT_EQ(help->property("unitVesselSpeedLabel").toString(), "km/h");
    EXPECT_EQ(help->property("unitWindSpeedLabel").toString(), "m/sec");

    root->ecsSettings()->setSetting(EcsSettings::UNITS_DISTANCE, 1);
    root->ecsSettings()->setSetting(EcsSettings::UNITS_WIND_SPEED, 2);
    root->ecsSettings()->setSetting(EcsSettings::UNITS_DEPTH, 1);

    EXPECT_EQ(help->property("unitDistanceLabel").toString(), "km");
    EXPECT_EQ(help->property("unitWindSpeedLabel").toString(), "km/h");
    EXPECT_EQ(help->property("unitDepthLabel").toString(), "ft");
}

TEST_F(SettingsQmlTest, HelpMethodsFormatCoursesAndPositions)
{
    auto help = create("import HelpMethods 1.0\nHelpMethods {}");
    ASSERT_TRUE(help);
    struct Case {
        const char* function;
        QVariant value;
        const char* text;
    };
    const Case cases[] = {
        {"toCourseFormat", std::numeric_limits<double>::quiet_NaN(), "N/D"},
        {"toCourseFormat", QVariant(), "N/D"},
        {"toCourseFormat", 5.0, "005.0\u00B0"},
        {"toCourseFormat", 271.25, "271.3\u00B0"},
        {"latToString", 56.25, "56\u00B015.000'N"},
        {"latToString", -0.5, "00\u00B030.000'S"},
        {"latToString", 0.0, "00\u00B000.000'N"},
        {"lonToString", 37.5, "037\u00B030.000'E"},
        {"lonToString", -179.999999, "180\u00B000.000'W"},
        {"lonToString", 0.0, "000\u00B000.000'E"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.function) + " " + c.value.toString().toStdString());
        EXPECT_EQ(call(help.get(), c.function, c.value).toString(), QString::fromUtf8(c.text));
    }
}

TEST_F(SettingsQmlTest, SettingsManagementPageLoadsAndListsTheSets)
{
    ASSERT_TRUE(root->saveSettings("Harbour"));
    QQmlComponent component(&engine, QUrl("qrc:/common/qml/Settings/ZephraSettingsPages/SettingsManage.qml"));
    std::unique_ptr<QObject> manage(component.create());
    ASSERT_TRUE(manage) << component.errorString().toStdString();
    EXPECT_EQ(manage->property("shownName").toString(), "");
    EXPECT_FALSE(manage->property("dialogOpen").toBool());
    // The name rule the page applies is the one the operations apply.
    const QRegularExpression rule = manage->property("setNameRule").toRegularExpression();
    ASSERT_TRUE(rule.isValid());
    for (const QString& name : {QString("Harbour"), QString::fromUtf8("Рейс_2"), QString("../.."), QString("a b")}) {
        EXPECT_EQ(rule.match(name).hasMatch(), Settings::isValidSetName(name)) << name.toStdString();
    }
}
