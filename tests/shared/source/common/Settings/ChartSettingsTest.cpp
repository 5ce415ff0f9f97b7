#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "ForkedChild.h"

#include <climits>
#include <thread>

#include "AppModules.h"
#include "FakeChartSceneAccess.h"
#include "SdkWrapperStandIn.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "SettingsTestEnvironment.h"
#include "layers/SceneLayer.h"
#include "support/TestUtils.h"
#include "scene/SdkScene.h"

using velmora::ecs::settings::ChartSettings;
using ChartKey = ChartSettings::E_ChartSettings;

namespace {

QByteArray json(const QJsonObject& object) { return QJsonDocument(object).toJson(); }

// The scene calls of one kind, in order, as (operation id) pairs.
std::vector<std::pair<std::string, qint64>> callIds(const platform::SdkScene& scene)
{
    std::vector<std::pair<std::string, qint64>> out;
    for (const auto& call : scene.calls()) {
        if (call.operation == "setParameter" || call.operation == "setDisplaySetting") {
            out.emplace_back(call.operation, call.id);
        }
    }
    return out;
}

class ChartSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(share.isValid());
        QDir(share.path()).mkdir("presets");
        writeStandardPreset("Standard", standardPreset());
        writeStandardPreset("Base", QJsonObject{{"display_mode", 0}});
        main = platform::SdkScene::create(wrapper.engine());
        main->setName("main");
        overview = platform::SdkScene::create(wrapper.engine());
        overview->setName("overview");
        for (int id = 0; id < 18; ++id) {
            main->createCustomLayer(id);
        }
        overview->createCustomLayer(1);
        access = std::make_shared<ecs_test::FakeChartSceneAccess>();
        access->addScene("main", main);
        access->addScene("overview", overview);
        chart = std::make_unique<ChartSettings>(env.directory(), share.path());
        chart->setSceneAccess(access);
    }

    static QJsonObject standardPreset()
    {
        return QJsonObject{
            {"display_mode", 2},
            {"display_groups",
             QJsonObject{{"Other", QJsonObject{{"viewing_group.31000",
                                                QJsonObject{{"visible", true},
                                                            {"viewing_group.31010", QJsonObject{{"visible", true}}}}}}},
                         {"Text", QJsonObject{{"texts.23", QJsonObject{{"visible", false}}}}}}},
        };
    }

    void writeStandardPreset(const QString& name, const QJsonObject& object)
    {
        QFile file(share.path() + "/presets/" + name + ".json");
        file.open(QIODevice::WriteOnly);
        file.write(json(object));
    }

    void writeUserPreset(const QString& fileName, const QByteArray& contents)
    {
        QDir().mkpath(chart->userPresetsDirectory());
        QFile file(chart->userPresetsDirectory() + fileName);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }

    void writeChartFile(const QJsonObject& changes)
    {
        QFile resource(":/Tarne/defaults_settings/chart.json");
        resource.open(QIODevice::ReadOnly);
        QJsonObject object = QJsonDocument::fromJson(resource.readAll()).object();
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            object[it.key()] = it.value();
        }
        env.write("chart.json", json(object));
    }

    QVariant parameter(const platform::SdkScene& scene, unsigned id)
    {
        const auto parameters = scene.parameters();
        const auto it = parameters.find(id);
        return it == parameters.end() ? QVariant() : it->second;
    }

    bool groupVisible(const platform::SdkScene& scene, const QString& key)
    {
        bool visible = false;
        EXPECT_TRUE(scene.getDisplayGroupVisibility(key, visible)) << key.toStdString();
        return visible;
    }

    ecs_test::SettingsTestEnvironment env;
    QTemporaryDir share;
    platform::SdkWrapperStandIn wrapper;
    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<platform::SdkScene> overview;
    std::shared_ptr<ecs_test::FakeChartSceneAccess> access;
    std::unique_ptr<ChartSettings> chart;
};

// The main scene's calls of the first load, in the order of the keys, then the display preset,
// then the fixed parameters.
TEST_F(ChartSettingsTest, TheFirstLoadSendsTheDocumentedSequence)
{
    ASSERT_TRUE(chart->loadSettings());
    using C = std::pair<std::string, qint64>;
    auto P = [](qint64 id) { return C{"setParameter", id}; };
    auto D = [](qint64 id) { return C{"setDisplaySetting", id}; };
    std::vector<C> expected = {P(0), P(2), P(1), P(3), P(7), P(9), D(5), P(6), P(5), P(31), P(16), P(13)};
    for (int dateKey = 15; dateKey <= 18; ++dateKey) {
        expected.push_back(P(22));
        expected.push_back(P(23));
    }
    for (qint64 id : {4, 18, 62, 48, 10, 34, 35, 15, 47, 1006, 1010, 1007, 1008, 1001, 1002}) {
        expected.push_back(P(id));
    }
    for (qint64 id : {1003, 3007, 2001, 1004, 3009, 2003, 1005, 1000, 1033, 1068, 3003, 3014, 3010, 3015, 3011, 3013,
                      3012, 3006, 3036, 3034, 3030, 3031, 3001, 3002, 3022, 3016, 3017, 3018, 3019, 3020, 3039, 3024,
                      3025}) {
        expected.push_back(P(id));
    }
    for (int asmKey = 67; asmKey <= 78; ++asmKey) {
        expected.push_back(P(3038));
    }
    for (qint64 id : {2004, 2005, 2006, 2000, 2012, 2007}) {
        expected.push_back(P(id));
    }
    expected.push_back(D(2));                 // fixed scale
    expected.push_back(D(0));                 // the preset's display mode
    for (qint64 id : {1066, 1057, 1009, 1062, 1007}) {
        expected.push_back(P(id));
    }
    EXPECT_EQ(callIds(*main), expected);

    const std::vector<C> overviewExpected = {P(0), P(1), P(7), P(9), D(5), P(6), P(5), P(16), P(1006), D(0)};
    EXPECT_EQ(callIds(*overview), overviewExpected);

    // Values after the load.
    EXPECT_EQ(parameter(*main, 3038).toUInt(), 2047u);
    EXPECT_EQ(parameter(*main, 1003).toDouble(), 360.0);
    EXPECT_EQ(parameter(*main, 22), QVariant(0));
    EXPECT_EQ(parameter(*overview, 1006), QVariant(false));
    EXPECT_EQ(overview->displaySettings().at(0).toInt(), 1);
    EXPECT_EQ(main->displaySettings().at(0).toInt(), 2);
    EXPECT_TRUE(main->layer(7)->visible());
    EXPECT_TRUE(chart->isLoaded());
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
}

TEST_F(ChartSettingsTest, PastTrackTimeMarksFollowTheirSettingAtLoad)
{
    writeChartFile({{"OWNSHIP_PAST_TRACK_TIME_LABELS", false}});
    ASSERT_TRUE(chart->loadSettings());
    EXPECT_EQ(parameter(*main, 1007), QVariant(false));
    chart->setSetting(ChartSettings::OWNSHIP_PAST_TRACK_TIME_LABELS, true, false);
    EXPECT_EQ(parameter(*main, 1007), QVariant(true));
}

TEST_F(ChartSettingsTest, SafetyDepthMarksTheSafetyValuesAsSet)
{
    ASSERT_TRUE(chart->loadSettings());
    QSignalSpy spy(chart.get(), &ChartSettings::settingChanged);
    chart->setSetting(ChartSettings::SAFETY_DEPTH, 12.5, false);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy[0][0].value<ChartKey>(), ChartSettings::SAFETY_DEPTH_INITIALIZED);
    EXPECT_EQ(spy[1][0].value<ChartKey>(), ChartSettings::SAFETY_DEPTH);
    EXPECT_EQ(env.readObject("chart.json").value("SAFETY_DEPTH_INITIALIZED").toBool(), false);
    EXPECT_EQ(parameter(*main, 3).toDouble(), 12.5);
    chart->saveSettings();
    const QJsonObject file = env.readObject("chart.json");
    EXPECT_EQ(file.value("SAFETY_DEPTH_INITIALIZED").toBool(), true);
    EXPECT_EQ(file.value("SAFETY_DEPTH").toDouble(), 12.5);

    main->clearCalls();
    chart->setSetting(ChartSettings::SAFETY_DEPTH_INITIALIZED, false);
    EXPECT_TRUE(main->calls().empty());
    EXPECT_EQ(env.readObject("chart.json").value("SAFETY_DEPTH_INITIALIZED").toBool(), false);
}

TEST_F(ChartSettingsTest, AsmMaskFromTheKinds)
{
    ASSERT_TRUE(chart->loadSettings());
    chart->setSetting(ChartSettings::AIS_SHOW_ASM, false, false);
    EXPECT_EQ(parameter(*main, 3038).toUInt(), 0u);
    chart->setSetting(ChartSettings::AIS_SHOW_ASM_Wind, true, false);
    EXPECT_EQ(parameter(*main, 3038).toUInt(), 0u);
    chart->setSetting(ChartSettings::AIS_SHOW_ASM, true, false);
    EXPECT_EQ(parameter(*main, 3038).toUInt(), 2047u);
    for (int key = ChartSettings::AIS_SHOW_ASM_TidalWindow; key <= ChartSettings::AIS_SHOW_ASM_SignalStation; ++key) {
        const bool on = key == ChartSettings::AIS_SHOW_ASM_Wind || key == ChartSettings::AIS_SHOW_ASM_Routing;
        chart->setSetting(static_cast<ChartKey>(key), on, false);
    }
    EXPECT_EQ(parameter(*main, 3038).toUInt(), 520u);
    EXPECT_EQ(chart->processAsmLayersVisibility(), 520);
}

TEST_F(ChartSettingsTest, ViewingDatesByViewType)
{
    ASSERT_TRUE(chart->loadSettings());
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 1, false);
    EXPECT_EQ(parameter(*main, 22), QVariant(QDate()));
    EXPECT_EQ(parameter(*main, 23), QVariant(QDate()));
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEWING_DATE, "24.12.2024", false);
    EXPECT_EQ(parameter(*main, 22), QVariant(QDate(2024, 12, 24)));
    EXPECT_EQ(parameter(*main, 23), QVariant(QDate(2024, 12, 24)));
    chart->setSetting(ChartSettings::CHART_OBJECTS_START_VIEWING_DATE, "01.02.2025", false);
    chart->setSetting(ChartSettings::CHART_OBJECTS_END_VIEWING_DATE, "31.13.2025", false);
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 2.0, false);
    EXPECT_EQ(parameter(*main, 22), QVariant(QDate(2025, 2, 1)));
    EXPECT_EQ(parameter(*main, 23), QVariant(QDate()));
    chart->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 1.0, false);
    EXPECT_EQ(parameter(*main, 22), QVariant(QDate(2024, 12, 24)));
}

TEST_F(ChartSettingsTest, FixedScaleAndItsMessage)
{
    ASSERT_TRUE(chart->loadSettings());
    struct Case {
        QVariant value;
        QString message; // empty: no message
    };
    const Case cases[] = {
        {25000, "Chart scale fix is enabled. Scale: 1:25000"},
        {1500000.0, "Chart scale fix is enabled. Scale: 1:1.5e+06"},
        {0, ""},
        {12000.0, "Chart scale fix is enabled. Scale: 1:12000"},
        {QVariant(), ""},
    };
    for (const auto& c : cases) {
        chart->setSetting(ChartSettings::FIX_CHART_SCALE, c.value, false);
        EXPECT_EQ(main->displaySettings().at(2).toDouble(), c.value.toDouble());
        EXPECT_EQ(access->messages.value("fixScale"), c.message);
    }
    chart->setSetting(ChartSettings::FIX_CHART_SCALE, 20000, false);
    main->refuseDisplaySetting(2, true);
    chart->setSetting(ChartSettings::FIX_CHART_SCALE, 0, false);
    EXPECT_EQ(access->messages.value("fixScale"), "Chart scale fix is enabled. Scale: 1:20000");
    EXPECT_EQ(chart->getSetting(ChartSettings::FIX_CHART_SCALE), QVariant(0));
}

TEST_F(ChartSettingsTest, WithoutTheMainSceneOnlyTheOverviewReactionsRemain)
{
    ASSERT_TRUE(chart->loadSettings());
    access->removeScene("main");
    main->clearCalls();
    overview->clearCalls();
    chart->setSetting(ChartSettings::PORTRAYAL_STYLE, 1, false);
    chart->setSetting(ChartSettings::SHALLOW_CONTOUR, 3.0, false);
    EXPECT_TRUE(main->calls().empty());
    ASSERT_EQ(overview->calls().size(), 1u);
    EXPECT_EQ(overview->calls()[0].operation, "setDisplaySetting");
    EXPECT_EQ(overview->calls()[0].id, 5);
    EXPECT_EQ(chart->getSetting(ChartSettings::SHALLOW_CONTOUR), QVariant(3.0));
}

TEST_F(ChartSettingsTest, VectorsAndLayerReactions)
{
    ASSERT_TRUE(chart->loadSettings());
    chart->setSetting(ChartSettings::OWNSHIP_VELOCITY_VECTOR_LENGTH, 600, false);
    for (unsigned id : {1003u, 3007u, 2001u}) {
        EXPECT_EQ(parameter(*main, id), QVariant(600));
    }
    main->clearCalls();
    chart->setSetting(ChartSettings::AIS_VELOCITY_VECTOR_LENGTH, 120, false);
    chart->setSetting(ChartSettings::ARPA_VELOCITY_VECTOR_LENGTH, 120, false);
    EXPECT_TRUE(main->calls().empty());
    chart->setSetting(ChartSettings::EVENTS, false, false);
    EXPECT_FALSE(main->layer(7)->visible());
}

TEST_F(ChartSettingsTest, ACurrentPresetThatIsGoneFallsBackToStandard)
{
    writeChartFile({{"CHART_OBJECTS_CURRENT_PRESET", "Vanished"}});
    ASSERT_TRUE(chart->loadSettings());
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
    EXPECT_EQ(env.readObject("chart.json").value("CHART_OBJECTS_CURRENT_PRESET").toString(), "Standard");
    EXPECT_TRUE(groupVisible(*main, "viewing_group.31010"));
    EXPECT_FALSE(groupVisible(*main, "texts.23"));
    EXPECT_FALSE(groupVisible(*overview, "texts.23"));
}

TEST_F(ChartSettingsTest, SavedPresetsHoldVersionModeAndGroups)
{
    ASSERT_TRUE(chart->loadSettings());
    EXPECT_FALSE(chart->savePreset("Standard"));
    EXPECT_FALSE(QFile::exists(chart->userPresetsDirectory() + "Standard.json"));
    ASSERT_TRUE(chart->savePreset("standard"));
    EXPECT_EQ(chart->getChartObjectsPresetsList(), (QStringList{"Base", "Standard", "standard"}));
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "standard");

    const QByteArray bytes = ecs_test::SettingsTestEnvironment::readPath(chart->userPresetsDirectory() + "standard.json");
    const QJsonObject preset = QJsonDocument::fromJson(bytes).object();
    EXPECT_EQ(preset.value("version"), QJsonValue(1));
    EXPECT_EQ(preset.value("display_mode"), QJsonValue(2));
    const QJsonObject groups = preset.value("display_groups").toObject();
    EXPECT_EQ(groups.keys(), (QStringList{"Other", "Standard", "Text"}));
    EXPECT_EQ(groups.value("Other").toObject().value("viewing_group.31000").toObject().value("viewing_group.31010")
                  .toObject().value("visible"),
              QJsonValue(true));
    // Members in ascending order of their names, four spaces of indentation.
    EXPECT_TRUE(bytes.indexOf("\"display_groups\"") < bytes.indexOf("\"display_mode\""));
    EXPECT_TRUE(bytes.indexOf("\"display_mode\"") < bytes.indexOf("\"version\""));
    EXPECT_TRUE(bytes.contains("\n    \"display_groups\""));
}

// A write cut short (a full disk, here a file-size limit in a child process) is a failed save
// that leaves the preset as it was, never a shorter file taken for a whole one.
TEST_F(ChartSettingsTest, ACutPresetWriteFailsAndKeepsThePreviousPreset)
{
    ASSERT_TRUE(chart->loadSettings());
    ASSERT_TRUE(chart->savePreset("mine"));
    const QString path = chart->userPresetsDirectory() + "mine.json";
    const QByteArray before = ecs_test::SettingsTestEnvironment::readPath(path);
    ASSERT_GT(before.size(), 64);

    const ecs_test::ChildEnd end = ecs_test::runInChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        limit.rlim_cur = 64;
        limit.rlim_max = RLIM_INFINITY;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            return 3;
        }
        return chart->savePreset("mine") ? 0 : 1;
    });
    EXPECT_TRUE(end.exitedWith(1)) << end.describe() << " (0: the cut write was taken for a whole one)";
    EXPECT_EQ(ecs_test::SettingsTestEnvironment::readPath(path), before);
}

TEST_F(ChartSettingsTest, PresetNamesNeverLeaveTheUserPresetsDirectory)
{
    ASSERT_TRUE(chart->loadSettings());
    for (const QString& name : {QString("../escape"), QString("a/b"), QString("a\\b"), QString(".hidden"),
                                QString(""), QString(".."), QString("bell\x07")}) {
        EXPECT_FALSE(chart->savePreset(name)) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(env.directory() + "escape.json"));
    EXPECT_EQ(QDir(chart->userPresetsDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_TRUE(env.log().contains("invalid preset name"));
}

// A preset is listed under its file's base name, the text before the first dot: a name with a
// dot would be listed under another name and could stand in for a stock preset.
TEST_F(ChartSettingsTest, PresetNamesWithADotAreRefused)
{
    ASSERT_TRUE(chart->loadSettings());
    const QString standardPath = chart->filePathOfPreset("Standard");
    for (const QString& name : {QString("Standard.mine"), QString("Standard.json"), QString("Night.v2"),
                                QString("Night.")}) {
        EXPECT_FALSE(chart->savePreset(name)) << name.toStdString();
    }
    EXPECT_EQ(chart->filePathOfPreset("Standard"), standardPath);
    EXPECT_EQ(chart->getChartObjectsPresetsList(), (QStringList{"Base", "Standard"}));
    EXPECT_EQ(QDir(chart->userPresetsDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 0);
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
}

// Names that would hide or reorder what the list shows, or that no file system entry can hold,
// are refused before anything is written; a stock name in another case is a user's own name.
TEST_F(ChartSettingsTest, PresetNamesThatHideTextOrDoNotFitAreRefused)
{
    ASSERT_TRUE(chart->loadSettings());
    // "<name>.json" and its temporary sibling "<name>.json.XXXXXX" must fit in NAME_MAX bytes.
    const int longest = NAME_MAX - 12;
    struct Case {
        QString name;
        bool valid;
    };
    const Case cases[] = {
        {"", false},
        {" ", false},
        {"\t", false},
        {QString::fromUtf8("\u00A0"), false},
        {" Night", false},
        {"Night ", false},
        {"Night\n", false},
        {QString::fromUtf8("Night\u202Eeb"), false},
        {QString::fromUtf8("Ni\u200Bght"), false},
        {QString::fromUtf8("Ni\u2028ght"), false},
        {QChar(0xFEFF) + QString("Night"), false},
        {QString("Night") + QChar(0xD800), false},
        {QString(longest + 1, 'a'), false},
        {QString(longest / 2 + 1, QChar(0x0436)), false},
        {"standard", true},
        {"Night watch", true},
        {QString(longest, 'a'), true},
        {QString(longest / 2, QChar(0x0436)), true},
        {QString::fromUtf8("\U0001F6A2 Ship"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(ChartSettings::isValidPresetName(c.name), c.valid);
        EXPECT_EQ(chart->savePreset(c.name), c.valid);
        if (c.valid) {
            EXPECT_TRUE(chart->getChartObjectsPresetsList().contains(c.name));
            EXPECT_TRUE(QFile::exists(chart->userPresetsDirectory() + c.name + ".json"));
        } else {
            EXPECT_TRUE(env.log().contains(("invalid preset name: " + c.name).toStdString()));
        }
    }
    EXPECT_FALSE(env.log().contains("Failed to open file to save chart Settings"));
    EXPECT_EQ(QDir(chart->userPresetsDirectory()).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(ChartSettingsTest, OutdatedUserPresetsAreDeletedAtTheRebuild)
{
    ASSERT_TRUE(chart->loadSettings());
    writeUserPreset("Zero.json", R"({"version": 0})");
    writeUserPreset("Half.json", R"({"version": 1.5})");
    writeUserPreset("Text.json", R"({"version": "1"})");
    writeUserPreset("None.json", R"({"display_mode": 1})");
    writeUserPreset("Note.txt", "remember the pilot");
    writeUserPreset("Good.json", R"({"version": 3, "display_mode": 0})");
    ASSERT_TRUE(chart->readChartObjectsPresets());
    EXPECT_EQ(chart->getChartObjectsPresetsList(), (QStringList{"Base", "Good", "Standard"}));
    EXPECT_EQ(QDir(chart->userPresetsDirectory()).entryList(QDir::Files), QStringList{"Good.json"});
    // Every deleted file is named in the log, the one without a version and the note too.
    for (const char* name : {"Zero.json", "Half.json", "Text.json", "None.json", "Note.txt"}) {
        EXPECT_EQ(env.log().count("Deleted user preset that is not of the current version: " +
                                  (chart->userPresetsDirectory() + name).toStdString()),
                  1)
            << name;
    }
    EXPECT_EQ(env.log().count("Deleted user preset"), 5);
    // A standard preset needs no version.
    EXPECT_TRUE(chart->loadPreset("Base"));
}

TEST_F(ChartSettingsTest, UserPresetsShadowStandardOnesAndOnlyThoseCanBeRemoved)
{
    ASSERT_TRUE(chart->loadSettings());
    writeUserPreset("Base.json", R"({"version": 1, "display_mode": 2})");
    ASSERT_TRUE(chart->readChartObjectsPresets());
    EXPECT_TRUE(chart->filePathOfPreset("Base").startsWith(chart->userPresetsDirectory()));
    ASSERT_TRUE(chart->removeChartObjectsPreset("Base"));
    EXPECT_TRUE(chart->filePathOfPreset("Base").startsWith(share.path()));

    // The installation's presets stay.
    EXPECT_FALSE(chart->removeChartObjectsPreset("Base"));
    EXPECT_TRUE(QFile::exists(share.path() + "/presets/Base.json"));
    EXPECT_FALSE(chart->removeChartObjectsPreset("Unknown"));
}

TEST_F(ChartSettingsTest, PresetGroupsApplyWhatTheyName)
{
    ASSERT_TRUE(chart->loadSettings());
    main->setDisplayGroupVisibility("viewing_group.31000", false);
    main->refuseDisplayGroup("viewing_group.20000", true);
    writeUserPreset("Mixed.json", json(QJsonObject{
                                      {"version", 1},
                                      {"display_groups",
                                       QJsonObject{{"Other", QJsonObject{{"viewing_group.31000",
                                                                          QJsonObject{{"viewing_group.31030",
                                                                                       QJsonObject{{"visible", false}}}}}}},
                                                   {"Standard",
                                                    QJsonObject{{"viewing_group.20000",
                                                                 QJsonObject{{"visible", false},
                                                                             {"viewing_group.27010",
                                                                              QJsonObject{{"visible", false}}}}},
                                                                {"viewing_group.10000", QJsonObject{{"visible", true}}}}}}},
                                  }));
    ASSERT_TRUE(chart->readChartObjectsPresets());
    main->clearCalls();
    ASSERT_TRUE(chart->loadPreset("Mixed"));
    EXPECT_FALSE(groupVisible(*main, "viewing_group.31000")); // no "visible": unchanged
    EXPECT_FALSE(groupVisible(*main, "viewing_group.31030")); // its child applied
    EXPECT_TRUE(groupVisible(*main, "viewing_group.27010"));  // under a refused parent: not applied
    EXPECT_TRUE(env.log().contains("failed to set display group visibility: viewing_group.20000"));
    EXPECT_TRUE(env.log().contains("failed display mode"));
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Mixed");
}

TEST_F(ChartSettingsTest, OverviewGroupsSwitchBothScenes)
{
    ASSERT_TRUE(chart->loadSettings());
    ASSERT_TRUE(chart->setDisplayGroupVisibility("texts.23", false));
    EXPECT_FALSE(groupVisible(*main, "texts.23"));
    EXPECT_FALSE(groupVisible(*overview, "texts.23"));
    ASSERT_TRUE(chart->setDisplayGroupVisibility("texts.21", false));
    EXPECT_FALSE(groupVisible(*main, "texts.21"));
    EXPECT_TRUE(groupVisible(*overview, "texts.21"));
    EXPECT_FALSE(chart->setDisplayGroupVisibility("texts.24", false));
}

TEST_F(ChartSettingsTest, LoadingAPresetWithoutTheMainSceneChangesNothing)
{
    ASSERT_TRUE(chart->loadSettings());
    access->removeScene("main");
    env.log().clear();
    EXPECT_FALSE(chart->loadPreset("Base"));
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
    EXPECT_FALSE(env.log().contains("main scene"));
    access->gui = false;
    EXPECT_FALSE(chart->savePreset("Mine"));
    EXPECT_TRUE(env.log().contains(" gui is nullptr"));
}

TEST_F(ChartSettingsTest, WithoutTheStandardPresetsDirectoryNothingIsListed)
{
    QDir(share.path() + "/presets").removeRecursively();
    ASSERT_TRUE(chart->loadSettings());
    EXPECT_TRUE(chart->getChartObjectsPresetsList().isEmpty());
    EXPECT_TRUE(env.log().contains("Standart presets dir is not exist"));
    EXPECT_TRUE(chart->savePreset("Mine"));
    EXPECT_TRUE(env.log().contains("Failed to read presets"));
    EXPECT_EQ(chart->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Mine");
}

TEST_F(ChartSettingsTest, SettingsFromAnotherThreadReachTheScenesOnTheGuiThread)
{
    ASSERT_TRUE(chart->loadSettings());
    std::thread other([&] { chart->setSetting(ChartSettings::SHALLOW_CONTOUR, 4.5, false); });
    other.join();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return parameter(*main, 0) == QVariant(4.5); }));
}

} // namespace

namespace {

using velmora::ecs::settings::Settings;

// The settings root and its configuration sets with the chart settings in use.
class ChartSettingsInRootTest : public ::testing::Test {
protected:
    ChartSettingsInRootTest()
    {
        paths[4] = env.directory().toStdString() + "root";
        paths[5] = env.directory().toStdString() + "share";
        QDir().mkpath(QString::fromStdString(paths[4]));
        QDir().mkpath(QString::fromStdString(paths[5]) + "/presets");
        main = platform::SdkScene::create(modules.sdk->engine());
        main->setName("main");
        for (int id = 0; id < 18; ++id) {
            main->createCustomLayer(id);
        }
        access = std::make_shared<ecs_test::FakeChartSceneAccess>();
        access->addScene("main", main);
    }

    QVariant parameter(unsigned id)
    {
        const auto parameters = main->parameters();
        return parameters.count(id) ? parameters.at(id) : QVariant();
    }
    QJsonObject currentChartFile() const
    {
        return QJsonDocument::fromJson(ecs_test::SettingsTestEnvironment::readPath(
                                           QString::fromStdString(paths[4]) + "/application-ecs/current_config/chart.json"))
            .object();
    }

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    velmora::application_settings::ApplicationPaths paths;
    std::shared_ptr<platform::SdkScene> main;
    std::shared_ptr<ecs_test::FakeChartSceneAccess> access;
};

TEST_F(ChartSettingsInRootTest, ActivatingASetOrTheDefaultsReloadsTheChartSettings)
{
    Settings root(paths);
    ASSERT_TRUE(root.loadSettings());
    ChartSettings* chart = root.chartSettings();
    ASSERT_NE(chart, nullptr);
    EXPECT_FALSE(chart->isLoaded());
    chart->setSceneAccess(access);
    ASSERT_TRUE(chart->loadSettings());

    chart->setSetting(ChartSettings::SAFETY_CONTOUR, 7.0);
    ASSERT_TRUE(root.saveSettings("Harbour"));
    chart->setSetting(ChartSettings::SAFETY_CONTOUR, 15.0);

    ASSERT_TRUE(root.loadSettings(QString("Harbour")));
    EXPECT_EQ(chart->getSetting(ChartSettings::SAFETY_CONTOUR).toDouble(), 7.0);
    EXPECT_EQ(parameter(2).toDouble(), 7.0);
    // The next save keeps the activated values.
    chart->setSetting(ChartSettings::DEEP_CONTOUR, 25.0);
    EXPECT_EQ(currentChartFile().value("SAFETY_CONTOUR").toDouble(), 7.0);
    EXPECT_EQ(currentChartFile().value("DEEP_CONTOUR").toDouble(), 25.0);

    ASSERT_TRUE(root.resetToDefaults());
    EXPECT_EQ(chart->getSetting(ChartSettings::SAFETY_CONTOUR).toDouble(), 0.0);
    EXPECT_EQ(chart->getSetting(ChartSettings::DEEP_CONTOUR).toDouble(), 4.0);
    EXPECT_EQ(parameter(2).toDouble(), 0.0);
    EXPECT_EQ(currentChartFile().value("DEEP_CONTOUR").toDouble(), 4.0);
}

TEST_F(ChartSettingsInRootTest, BeforeTheScenesExistAnActivationLeavesTheChartSettingsUnloaded)
{
    Settings root(paths);
    ASSERT_TRUE(root.loadSettings());
    ASSERT_TRUE(root.resetToDefaults());
    EXPECT_FALSE(root.chartSettings()->isLoaded());
    EXPECT_TRUE(main->parameters().empty());
}

} // namespace
