#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>

#include "Settings/DefaultSettingsResources.h"
#include "Settings/VesselSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::VesselSettings;
using VesselKey = VesselSettings::E_VesselSettings;

namespace {

QStringList allKeyNames()
{
    QStringList names;
    const QMetaEnum keys = QMetaEnum::fromType<VesselKey>();
    for (int k = 0; k < VesselSettings::LENGTH; ++k) {
        names << QString::fromLatin1(keys.valueToKey(k));
    }
    return names;
}

QJsonObject defaultsWithoutExtras()
{
    QFile resource(velmora::ecs::settings::kVesselSettingsDefaults);
    resource.open(QIODevice::ReadOnly);
    QJsonObject object = QJsonDocument::fromJson(resource.readAll()).object();
    for (const char* extra : {"VESSEL_MIN_HEIGHT_ABOVE_WATER", "BARGE_MIN_HEIGHT_ABOVE_WATER", "RADAR_ANTENNA_POSITION"}) {
        object.remove(QLatin1String(extra));
    }
    return object;
}

// A save whose write stops half-way, as a full disk or a power cut would leave it.
class VesselSettingsWithFailingWrite : public VesselSettings {
public:
    using VesselSettings::VesselSettings;
    bool failWrites = false;

protected:
    qint64 writeFileContents(QFileDevice& file, const QByteArray& contents) override
    {
        if (!failWrites) {
            return VesselSettings::writeFileContents(file, contents);
        }
        file.write(contents.left(contents.size() / 2));
        return -1;
    }
};

class VesselSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
};

} // namespace

TEST_F(VesselSettingsTest, FirstLoadCopiesDefaultsAndSignalsEveryKeyOnce)
{
    VesselSettings settings(env.directory());
    QSignalSpy spy(&settings, &VesselSettings::settingChanged);

    ASSERT_TRUE(settings.loadSettings());

    ASSERT_EQ(spy.count(), VesselSettings::LENGTH);
    for (int k = 0; k < VesselSettings::LENGTH; ++k) {
        EXPECT_EQ(spy.at(k).at(0).value<VesselKey>(), static_cast<VesselKey>(k));
    }
    EXPECT_TRUE(settings.getRestoredSettings().isEmpty());
    // Not rewritten: the copy keeps the resource's layout and its extra keys.
    QFile resource(velmora::ecs::settings::kVesselSettingsDefaults);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    EXPECT_EQ(env.read("vessel.json"), resource.readAll());
    EXPECT_TRUE(env.log().contains("Vessel Settings not found. Creating from resources."));
    EXPECT_TRUE(env.log().contains("Default vessel settings created"));
    EXPECT_DOUBLE_EQ(settings.getSetting(VesselSettings::VESSEL_CLEARENCE).toDouble(), 23.0);
    EXPECT_TRUE(settings.getSetting(VesselSettings::RMS_FROM_SENSOR).toBool());
    // The copied file can be written over.
    EXPECT_TRUE(QFileInfo(env.path("vessel.json")).isWritable());
}

TEST_F(VesselSettingsTest, EmptyObjectIsRestoredKeyByKeyAndRewrittenSortedAndIndented)
{
    env.write("vessel.json", "{}");
    VesselSettings settings(env.directory());
    QSignalSpy spy(&settings, &VesselSettings::settingChanged);

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_EQ(settings.getRestoredSettings(), allKeyNames());
    EXPECT_EQ(spy.count(), VesselSettings::LENGTH);
    const QByteArray expected = QJsonDocument(defaultsWithoutExtras()).toJson(QJsonDocument::Indented);
    EXPECT_EQ(env.read("vessel.json"), expected);
    EXPECT_TRUE(expected.contains("\n    \"ANCHOR_WATCH_ENABLED\": false,\n"));
    EXPECT_EQ(env.log().count("setting is null or not existing: "), VesselSettings::LENGTH);
    EXPECT_FALSE(QFile::exists(env.path("vessel.json.bad")));
}

TEST_F(VesselSettingsTest, UnreadableContentIsRestoredAndKeptAsBad)
{
    struct Case {
        const char* name;
        QByteArray contents;
        bool keptAsBad;
    };
    const Case cases[] = {
        {"not JSON", "{\"TURN_RADIUS\": 0.5,", true},
        {"array at top level", "[1, 2, 3]", true},
        {"empty file", "", false},
        {"text cut at a NUL byte", QByteArray("{\"TURN_RADIUS\"", 14) + QByteArray(1, '\0') + ": 1}", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs_test::SettingsTestEnvironment caseEnv;
        caseEnv.write("vessel.json", c.contents);
        VesselSettings settings(caseEnv.directory());

        ASSERT_TRUE(settings.loadSettings());

        EXPECT_EQ(settings.getRestoredSettings().size(), VesselSettings::LENGTH);
        EXPECT_EQ(caseEnv.readObject("vessel.json"), defaultsWithoutExtras());
        EXPECT_EQ(QFile::exists(caseEnv.path("vessel.json.bad")), c.keptAsBad);
        if (c.keptAsBad) {
            EXPECT_EQ(caseEnv.read("vessel.json.bad"), c.contents);
            EXPECT_TRUE(caseEnv.log().contains(caseEnv.path("vessel.json").toStdString() + " cannot be read"));
        }
    }
}

TEST_F(VesselSettingsTest, NullKeyIsRestoredExtraKeysDropAndWrongTypesTakeTheDefault)
{
    QJsonObject file = defaultsWithoutExtras();
    file.insert("TURN_RADIUS", QJsonValue::Null);
    file.insert("ECONOMIC_SPEED", "fast");
    file.insert("RADAR_ANTENNA_POSITION", 3);
    env.write("vessel.json", QJsonDocument(file).toJson());
    VesselSettings settings(env.directory());

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_EQ(settings.getRestoredSettings(), (QStringList{"TURN_RADIUS", "ECONOMIC_SPEED"}));
    const QJsonObject written = env.readObject("vessel.json");
    EXPECT_DOUBLE_EQ(written.value("TURN_RADIUS").toDouble(), 0.0108);
    EXPECT_DOUBLE_EQ(written.value("ECONOMIC_SPEED").toDouble(), 6);
    EXPECT_EQ(settings.getSetting(VesselSettings::ECONOMIC_SPEED).toInt(), 6);
    EXPECT_FALSE(written.contains("RADAR_ANTENNA_POSITION"));
    EXPECT_EQ(written.size(), VesselSettings::LENGTH);
    EXPECT_TRUE(env.log().contains("setting is null or not existing: TURN_RADIUS"));
}

// Each value is checked against its default: the JSON type, a finite number, and the range
// where the key has one. A value that fails takes the default, with one WARNING naming the
// file and the key; the others are kept, any finite number for a key without a range.
TEST_F(VesselSettingsTest, ValuesOfTheWrongTypeOrOutsideTheirRangeTakeTheDefault)
{
    struct Case {
        const char* key;
        QJsonValue value;
        bool refused;
        const char* why;
    };
    const Case cases[] = {
        {"VESSEL_DRAUGHT_CURRENT", "7.5", true, "is a string, not a number"},
        {"SHIP_NAME", 42, true, "is a number, not a string"},
        {"BARGE_IS_EXIST", 1, true, "is a number, not a boolean"},
        {"ANCHOR_WATCH_ENABLED", "true", true, "is a string, not a boolean"},
        {"CALL_SIGN", QJsonArray{"A"}, true, "is a list, not a string"},
        {"TURN_RADIUS", QJsonObject{{"nm", 1}}, true, "is an object, not a number"},
        {"VESSEL_DRAUGHT_MAX", 1e308, true, "outside 0 to 999"},
        {"VESSEL_CCRP_A", -9.2e21, true, "outside 0 to 999"},
        {"PEOPLE_ON_BOARD", 10000, true, "outside 0 to 9999"},
        {"MAX_DRIFT_ANGLE", 180.5, true, "outside 0 to 180"},
        {"ANCHOR_WATCH_LAT", -91, true, "outside -90 to 90"},
        {"PEOPLE_ON_BOARD", 9999, false, ""},
        {"VESSEL_CCRP_B", 0, false, ""},
        {"ANCHOR_WATCH_RADIUS", 1e308, false, ""},
        {"MANUAL_RMS", -3.5, false, ""},
        {"SHIP_NAME", "SKARV", false, ""},
        {"RMS_FROM_SENSOR", false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        ecs_test::SettingsTestEnvironment caseEnv;
        QJsonObject file = defaultsWithoutExtras();
        file.insert(c.key, c.value);
        caseEnv.write("vessel.json", QJsonDocument(file).toJson());
        VesselSettings settings(caseEnv.directory());
        ASSERT_TRUE(settings.loadSettings());

        const int key = QMetaEnum::fromType<VesselSettings::E_VesselSettings>().keyToValue(c.key);
        const QJsonValue fallback = defaultsWithoutExtras().value(c.key);
        const QJsonValue written = caseEnv.readObject("vessel.json").value(c.key);
        const std::string warning = "Settings file " + caseEnv.path("vessel.json").toStdString() + ": " + c.key + " ";
        if (c.refused) {
            EXPECT_EQ(settings.getSetting(static_cast<VesselSettings::E_VesselSettings>(key)), fallback.toVariant());
            EXPECT_EQ(written, fallback);
            EXPECT_EQ(settings.getRestoredSettings(), QStringList{c.key});
            EXPECT_EQ(caseEnv.log().count(warning), 1);
            EXPECT_TRUE(caseEnv.log().contains(warning + "is ")) << warning;
            EXPECT_TRUE(caseEnv.log().contains(c.why)) << c.why;
        } else {
            EXPECT_EQ(settings.getSetting(static_cast<VesselSettings::E_VesselSettings>(key)), c.value.toVariant());
            EXPECT_TRUE(settings.getRestoredSettings().isEmpty());
            EXPECT_EQ(caseEnv.log().count(warning), 0);
        }
    }
}

// JSON text may hold a number no double can: such a file does not parse and goes aside, so no
// infinity reaches the values.
TEST_F(VesselSettingsTest, ANumberBeyondADoubleNeverReachesTheValues)
{
    QByteArray text = QJsonDocument(defaultsWithoutExtras()).toJson();
    text.replace("\"VESSEL_DRAUGHT_CURRENT\": 7", "\"VESSEL_DRAUGHT_CURRENT\": 1e400");
    ASSERT_TRUE(text.contains("1e400"));
    env.write("vessel.json", text);
    VesselSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    EXPECT_TRUE(std::isfinite(settings.getSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT).toDouble()));
    EXPECT_DOUBLE_EQ(settings.getSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT).toDouble(), 7);
}

TEST_F(VesselSettingsTest, UnchangedReloadEmitsNothingAndChangedFileSignalsOnlyTheDifference)
{
    VesselSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.setSetting(VesselSettings::MANUAL_RMS, 4.5, false);
    QSignalSpy spy(&settings, &VesselSettings::settingChanged);

    // The file still holds 0: the value in memory is replaced and signalled.
    ASSERT_TRUE(settings.loadSettings());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<VesselKey>(), VesselSettings::MANUAL_RMS);
    EXPECT_EQ(spy.at(0).at(1).toDouble(), 0.0);

    spy.clear();
    ASSERT_TRUE(settings.loadSettings());
    EXPECT_EQ(spy.count(), 0);
}

TEST_F(VesselSettingsTest, SetSettingSignalsAlwaysAndSavesWhenAsked)
{
    VesselSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    QSignalSpy spy(&settings, &VesselSettings::settingChanged);

    settings.setSetting(VesselSettings::CALL_SIGN, "UBCD");
    settings.setSetting(VesselSettings::CALL_SIGN, "UBCD");
    EXPECT_EQ(spy.count(), 2);
    EXPECT_EQ(env.readObject("vessel.json").value("CALL_SIGN").toString(), "UBCD");
    EXPECT_TRUE(env.log().contains("Vessel settings saved"));

    settings.setSetting(VesselSettings::CALL_SIGN, "XYZ", false);
    EXPECT_EQ(env.readObject("vessel.json").value("CALL_SIGN").toString(), "UBCD");
    EXPECT_EQ(settings.getSetting(VesselSettings::CALL_SIGN).toString(), "XYZ");
}

TEST_F(VesselSettingsTest, InterruptedSaveLeavesThePreviousFileIntact)
{
    VesselSettingsWithFailingWrite settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.setSetting(VesselSettings::SHIP_NAME, "FIRST");
    const QByteArray before = env.read("vessel.json");

    settings.failWrites = true;
    settings.setSetting(VesselSettings::SHIP_NAME, "SECOND");

    EXPECT_EQ(env.read("vessel.json"), before);
    EXPECT_TRUE(env.log().contains("Failed to save vessel Settings"));
    EXPECT_EQ(QDir(env.directory()).entryList(QDir::Files | QDir::Hidden), QStringList{"vessel.json"});

    // The value stays in memory and reaches the file with the next good save.
    settings.failWrites = false;
    settings.saveSettings();
    EXPECT_EQ(env.readObject("vessel.json").value("SHIP_NAME").toString(), "SECOND");
}

TEST_F(VesselSettingsTest, MissingDirectoryFailsTheLoadWithoutChangingAnything)
{
    VesselSettings settings(env.directory() + "absent/");
    QSignalSpy spy(&settings, &VesselSettings::settingChanged);

    EXPECT_FALSE(settings.loadSettings());

    EXPECT_EQ(spy.count(), 0);
    EXPECT_FALSE(settings.getSetting(VesselSettings::TURN_RADIUS).isValid());
    EXPECT_TRUE(env.log().contains("Cannot create default vessel settings"));
}

TEST_F(VesselSettingsTest, FirstChangeOfADimensionMarksTheShipInitialised)
{
    struct Case {
        VesselKey key;
        bool marks;
    };
    const Case cases[] = {
        {VesselSettings::VESSEL_CCRP_A, true},          {VesselSettings::VESSEL_CCRP_D, true},
        {VesselSettings::VESSEL_HEIGHT_MAX, true},      {VesselSettings::VESSEL_DRAUGHT_CURRENT, true},
        {VesselSettings::VESSEL_DRAUGHT_MAX, true},     {VesselSettings::VESSEL_CLEARENCE, false},
        {VesselSettings::TURN_RADIUS, false},           {VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QMetaEnum::fromType<VesselKey>().valueToKey(c.key));
        ecs_test::SettingsTestEnvironment caseEnv;
        VesselSettings settings(caseEnv.directory());
        ASSERT_TRUE(settings.loadSettings());
        QSignalSpy spy(&settings, &VesselSettings::settingChanged);

        // The current value: the rule does not compare values.
        settings.setSetting(c.key, settings.getSetting(c.key));

        EXPECT_EQ(settings.getSetting(VesselSettings::VESSEL_IS_INITIALIZED).toBool(), c.marks);
        EXPECT_EQ(caseEnv.readObject("vessel.json").value("VESSEL_IS_INITIALIZED").toBool(), c.marks);
        ASSERT_EQ(spy.count(), c.marks ? 2 : 1);
        if (c.marks) {
            EXPECT_EQ(spy.at(0).at(0).value<VesselKey>(), VesselSettings::VESSEL_IS_INITIALIZED);
            EXPECT_EQ(spy.at(1).at(0).value<VesselKey>(), c.key);
            // Once set, a further change emits only its own signal.
            spy.clear();
            settings.setSetting(c.key, 5);
            EXPECT_EQ(spy.count(), 1);
        }
    }
}

TEST_F(VesselSettingsTest, FirstSaveLeavesExactlyTheKeysInSortedOrder)
{
    VesselSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.setSetting(VesselSettings::MMSI, "273123456");

    const QJsonObject written = env.readObject("vessel.json");
    QStringList expected = allKeyNames();
    expected.sort();
    EXPECT_EQ(written.keys(), expected);
}
