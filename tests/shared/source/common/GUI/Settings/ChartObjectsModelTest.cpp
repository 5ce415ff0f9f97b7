#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>

#include <functional>
#include <iostream>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Settings/ChartObjectsModel.h"
#include "GUI/Settings/DisplayGroupTreeNode.h"
#include "GUI/Settings/DisplayGroupsTreeModel.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::ChartObjectsModel;
using velmora::ecs::gui::DisplayGroupsTreeModel;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EcsSettings;

namespace {

ecs_test::StartedApplication* g_chartObjectsModelApp = nullptr;

// The standard presets' names as a translation would give them.
class PresetTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* = nullptr, int = -1) const override
    {
        if (QByteArray(context) == "velmora::ecs::gui::ChartObjectsModel") {
            const QByteArray text(source);
            if (text == "Base" || text == "Standard" || text == "Full") {
                return QStringLiteral("T-") + QString::fromLatin1(text);
            }
        }
        return {};
    }
};

PresetTranslator* g_translator = nullptr;

platform::SdkScene* scene(const char* name)
{
    IScene* item = App::GetInstance()->GetGui()->getScene(name, 0);
    return item != nullptr ? dynamic_cast<platform::SdkScene*>(item->getSDKScene()) : nullptr;
}

bool shown(const char* sceneName, const QString& key)
{
    bool visible = false;
    EXPECT_TRUE(scene(sceneName)->getDisplayGroupVisibility(key, visible)) << key.toStdString();
    return visible;
}

DisplayGroup group(const std::wstring& key, const std::wstring& text, std::vector<DisplayGroup> children = {})
{
    return DisplayGroup{key, text, true, std::move(children)};
}

class ChartObjectsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_translator = new PresetTranslator;
        QCoreApplication::installTranslator(g_translator);
        g_chartObjectsModelApp = new ecs_test::StartedApplication;
        const QString presets = g_chartObjectsModelApp->root.path() + "/presets/";
        QDir().mkpath(presets);
        for (const char* name : {"Base", "Full", "Standard"}) {
            QFile::copy(QString(SDK_PRESETS_DIR) + "/" + name + ".json", presets + name + ".json");
        }
        g_chartObjectsModelApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_chartObjectsModelApp;
        g_chartObjectsModelApp = nullptr;
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
    }
    void SetUp() override
    {
        ASSERT_NE(model(), nullptr);
        ASSERT_NE(scene("main"), nullptr);
        ASSERT_NE(scene("overview"), nullptr);
        tree()->setTranslationFile(DisplayGroupsTreeModel::kTranslationFile);
    }
    void TearDown() override
    {
        model()->clearDisplayGroupsTrees();
        ecs()->setSetting(EcsSettings::SYSTEM_LANGUAGE, "en-EN", false);
    }

    static ChartObjectsModel* model() { return App::GetInstance()->GetGui()->m_chartObjectsModel; }
    static DisplayGroupsTreeModel* tree() { return model()->treeModel(); }
    static ChartSettings* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }
    static EcsSettings* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static bool logged(const std::string& text)
    {
        for (const auto& line : g_chartObjectsModelApp->logger->lines()) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
    // The first row, depth first, whose group has `key`.
    static QModelIndex rowOf(const QString& key, const QModelIndex& parent = QModelIndex())
    {
        for (int i = 0; i < tree()->rowCount(parent); ++i) {
            const QModelIndex index = tree()->index(i, 0, parent);
            if (QString::fromStdWString(tree()->getNodeByIndex(index)->group()->key) == key) {
                return index;
            }
            const QModelIndex below = rowOf(key, index);
            if (below.isValid()) {
                return below;
            }
        }
        return {};
    }
    static QVariantList dataOf(const QModelIndex& index) { return tree()->data(index, 257).toList(); }
};

TEST_F(ChartObjectsModelTest, TranslationResourceIsCompleteForWhatTheConsoleNames)
{
    QFile file(DisplayGroupsTreeModel::kTranslationFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    ASSERT_FALSE(root.isEmpty());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        const QJsonObject entry = it.value().toObject();
        EXPECT_TRUE(it.key().startsWith("viewing_group.") || it.key().startsWith("texts.")) << it.key().toStdString();
        EXPECT_TRUE(entry.value("en-EN").isString() && !entry.value("en-EN").toString().isEmpty()) << it.key().toStdString();
        EXPECT_TRUE(entry.value("ru-RU").isString()) << it.key().toStdString();
    }
    const std::vector<std::pair<QString, QString>> telling{
        {"viewing_group.2", "Drying line"},
        {"viewing_group.21040", "Over scale data (OVERSCO1)"},
        {"viewing_group.31030", "Information from attributes INFORM"},
        {"viewing_group.33010", "Soundings (SOUNDG)"},
        {"texts.51", "Route leg bearing"},
        {"viewing_group.315", "Generic Object, V-AIS"},
    };
    for (const auto& [key, text] : telling) {
        EXPECT_EQ(root.value(key).toObject().value("en-EN").toString(), text);
    }
    EXPECT_EQ(root.value("viewing_group.315").toObject().value("ru-RU").toString(), "");
    // Every group of the scene's trees.
    std::vector<DisplayGroupsTree> trees;
    ASSERT_TRUE(scene("main")->getDisplayGroupsTrees(trees));
    std::function<void(const DisplayGroup&)> check = [&](const DisplayGroup& g) {
        EXPECT_TRUE(root.contains(QString::fromStdWString(g.key))) << QString::fromStdWString(g.key).toStdString();
        for (const auto& child : g.children) {
            check(child);
        }
    };
    for (const auto& t : trees) {
        for (const auto& child : t.root.children) {
            check(child);
        }
    }
}

// The resource is written by the script beside it: the same members, none more, none fewer.
TEST_F(ChartObjectsModelTest, TranslationResourceIsWhatItsScriptWrites)
{
    QFile file(DisplayGroupsTreeModel::kTranslationFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject resource = QJsonDocument::fromJson(file.readAll()).object();
    QProcess script;
    script.start("python3", {ECS_TS_SCRIPT});
    ASSERT_TRUE(script.waitForFinished(30000));
    ASSERT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    const QJsonObject written = QJsonDocument::fromJson(script.readAllStandardOutput()).object();
    ASSERT_FALSE(written.isEmpty());
    EXPECT_EQ(resource.size(), written.size());
    EXPECT_EQ(resource, written);
    int viewingGroups = 0;
    int textGroups = 0;
    for (const QString& key : resource.keys()) {
        viewingGroups += key.startsWith("viewing_group.") ? 1 : 0;
        textGroups += key.startsWith("texts.") ? 1 : 0;
    }
    EXPECT_EQ(viewingGroups + textGroups, resource.size());
    std::cout << "viewing-group translations: " << viewingGroups << " viewing groups, " << textGroups
              << " text groups" << std::endl;
}

TEST_F(ChartObjectsModelTest, TranslationFollowsTheLanguage)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/ts.json";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Bytes after a NUL are not read.
    file.write(R"js({"viewing_group.33010": {"en-EN": "Soundings (SOUNDG)", "ru-RU": "Глубины"},
                  "viewing_group.33020": {"en-EN": "Depth contours", "ru-RU": ""}})js");
    file.write(QByteArray("\0{ not json", 11));
    file.close();
    tree()->setTranslationFile(path);
    const std::vector<DisplayGroupsTree> trees{
        {L"T", L"", group(L"", L"", {group(L"viewing_group.33010", L"Soundings"), group(L"viewing_group.33020", L"Contours"),
                                     group(L"viewing_group.33022", L"Marks")})}};
    const std::vector<std::pair<QString, QStringList>> cases{
        {"ru-RU", {"Глубины", "Contours", "Marks"}},
        {"en-EN", {"Soundings (SOUNDG)", "Depth contours", "Marks"}},
        {"de-DE", {"Soundings", "Contours", "Marks"}},
    };
    for (const auto& [language, texts] : cases) {
        ecs()->setSetting(EcsSettings::SYSTEM_LANGUAGE, language, false);
        ASSERT_TRUE(tree()->setDisplayGroupsTrees(trees));
        EXPECT_EQ(tree()->rowCount(), 0);
        ASSERT_TRUE(tree()->selectTree(0));
        QStringList shownTexts;
        for (int i = 0; i < tree()->rowCount(); ++i) {
            shownTexts << dataOf(tree()->index(i, 0)).value(1).toString();
        }
        EXPECT_EQ(shownTexts, texts) << language.toStdString();
    }

    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{ not json");
    file.close();
    ecs()->setSetting(EcsSettings::SYSTEM_LANGUAGE, "ru-RU", false);
    ASSERT_TRUE(tree()->setDisplayGroupsTrees(trees));
    EXPECT_TRUE(logged("invalid json document"));
    ASSERT_TRUE(tree()->selectTree(0));
    EXPECT_EQ(dataOf(tree()->index(0, 0)).value(1).toString(), "Soundings");
}

TEST_F(ChartObjectsModelTest, RowsOnlyAfterATreeIsSelected)
{
    QAbstractItemModelTester tester(tree(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model()->fillDisplayGroupsTrees());
    ASSERT_EQ(model()->trees().size(), 3u);
    EXPECT_EQ(tree()->rowCount(), 0);
    model()->selectDisplayGroupTree(1);
    const int rows = tree()->rowCount();
    EXPECT_GT(rows, 0);
    EXPECT_FALSE(tree()->selectTree(3));
    model()->selectDisplayGroupTree(5);
    EXPECT_EQ(tree()->rowCount(), rows);
    EXPECT_EQ(tree()->roleNames(), (QHash<int, QByteArray>{{257, "dataRole"}}));
    EXPECT_FALSE(tree()->data(tree()->index(0, 0), 258).isValid());
    // A second model counts its roles from the same start.
    DisplayGroupsTreeModel other;
    EXPECT_EQ(other.roleNames(), (QHash<int, QByteArray>{{257, "dataRole"}}));
}

TEST_F(ChartObjectsModelTest, ClickSwitchesAGroupWithEverySubgroupAndARefusalStopsItsOwnDescent)
{
    QAbstractItemModelTester tester(tree(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(model()->fillDisplayGroupsTrees());
    model()->selectDisplayGroupTree(1);
    const QModelIndex top = rowOf("viewing_group.36000");
    ASSERT_TRUE(top.isValid());
    const QStringList subtree{"viewing_group.36000", "viewing_group.36010", "viewing_group.36020",
                              "viewing_group.36040", "viewing_group.36050"};
    for (const QString& key : subtree) {
        ASSERT_TRUE(shown("main", key));
    }
    QSignalSpy changed(tree(), &QAbstractItemModel::dataChanged);
    QSignalSpy groups(tree(), &DisplayGroupsTreeModel::groupsVisibleChanged);
    QSignalSpy presets(chart(), &ChartSettings::settingChanged);
    tree()->onGroupCheckboxClicked(top);
    for (const QString& key : subtree) {
        EXPECT_FALSE(shown("main", key)) << key.toStdString();
        EXPECT_FALSE(dataOf(rowOf(key)).value(0).toBool());
    }
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(groups.count(), 1);
    ASSERT_EQ(presets.count(), 1);
    EXPECT_EQ(presets[0][0].value<ChartSettings::E_ChartSettings>(), ChartSettings::CHART_OBJECTS_CURRENT_PRESET);
    EXPECT_FALSE(presets[0][1].isValid());
    EXPECT_TRUE(logged("set visibility 0 for group:viewing_group.36040"));

    scene("main")->refuseDisplayGroup("viewing_group.36010", true);
    tree()->onGroupCheckboxClicked(top);
    scene("main")->refuseDisplayGroup("viewing_group.36010", false);
    EXPECT_TRUE(shown("main", "viewing_group.36000"));
    EXPECT_FALSE(shown("main", "viewing_group.36010"));
    EXPECT_FALSE(shown("main", "viewing_group.36020"));
    EXPECT_FALSE(shown("main", "viewing_group.36040"));
    EXPECT_TRUE(shown("main", "viewing_group.36050"));
    EXPECT_TRUE(logged("failed to set display group visibility: viewing_group.36010"));
    for (const QString& key : subtree) {
        scene("main")->setDisplayGroupVisibility(key, true);
    }
}

TEST_F(ChartObjectsModelTest, UnknownKeyAndAKeyTwiceInTheTree)
{
    const std::vector<DisplayGroupsTree> trees{
        {L"T", L"", group(L"", L"", {group(L"viewing_group.99999", L"Unknown"),
                                     group(L"viewing_group.34000", L"Parent", {group(L"viewing_group.33010", L"First")}),
                                     group(L"viewing_group.33010", L"Second")})}};
    ASSERT_TRUE(tree()->setDisplayGroupsTrees(trees));
    ASSERT_TRUE(tree()->selectTree(0));
    QSignalSpy groups(tree(), &DisplayGroupsTreeModel::groupsVisibleChanged);
    tree()->onGroupCheckboxClicked(tree()->index(0, 0));
    EXPECT_EQ(groups.count(), 0);
    EXPECT_TRUE(logged("failed to get display group visibility: viewing_group.99999"));

    QSignalSpy changed(tree(), &QAbstractItemModel::dataChanged);
    EXPECT_TRUE(tree()->setDisplayGroupVisibility("viewing_group.33010", false));
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex first = tree()->index(0, 0, tree()->index(1, 0));
    EXPECT_EQ(changed[0][0].toModelIndex(), first);
    EXPECT_FALSE(dataOf(first).value(0).toBool());
    EXPECT_TRUE(dataOf(tree()->index(2, 0)).value(0).toBool());
    EXPECT_FALSE(tree()->setDisplayGroupVisibility("viewing_group.12345", false));
    scene("main")->setDisplayGroupVisibility("viewing_group.33010", true);
}

TEST_F(ChartObjectsModelTest, PresetNamesTranslatedLoadedAndDeleted)
{
    ASSERT_TRUE(chart()->savePreset("Harbour"));
    EXPECT_EQ(chart()->getChartObjectsPresetsList(), (QStringList{"Base", "Full", "Harbour", "Standard"}));
    EXPECT_EQ(model()->getPresetsList(), (QStringList{"T-Base", "T-Full", "Harbour", "T-Standard"}));
    EXPECT_EQ(model()->getEditableChartObjectsPresetsList(), QStringList{"Harbour"});
    EXPECT_EQ(model()->getCurrentPreset(), "Harbour");
    EXPECT_TRUE(model()->isPresetEditable("Harbour"));
    EXPECT_FALSE(model()->isPresetEditable("T-Full"));

    ASSERT_TRUE(model()->loadPreset("T-Full"));
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Full");
    EXPECT_EQ(model()->getCurrentPreset(), "T-Full");

    EXPECT_FALSE(model()->deletePreset("Nowhere"));
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Full");
    EXPECT_TRUE(model()->deletePreset("Harbour"));
    EXPECT_EQ(chart()->getSetting(ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString(), "Standard");
    EXPECT_EQ(model()->getPresetsList(), (QStringList{"T-Base", "T-Full", "T-Standard"}));
}

TEST_F(ChartObjectsModelTest, GroupStringsAndPortrayalParameters)
{
    EXPECT_FALSE(model()->isDisplayGroupVisible(""));
    const QString texts = "texts.25;texts.27;texts.28;texts.30";
    EXPECT_TRUE(model()->isDisplayGroupVisible(texts));
    scene("main")->setDisplayGroupVisibility("texts.28", false);
    EXPECT_FALSE(model()->isDisplayGroupVisible(texts));
    scene("main")->setDisplayGroupVisibility("texts.28", true);
    EXPECT_FALSE(model()->isDisplayGroupVisible("texts.11;viewing_group.99999"));
    EXPECT_TRUE(logged("failed to get display group visibility: viewing_group.99999"));

    scene("main")->setDisplayGroupVisibility("viewing_group.31010", true);
    scene("main")->setDisplayGroupVisibility("viewing_group.31011", false);
    QSignalSpy changed(model(), &ChartObjectsModel::displayGroupsVisibleChanged);
    EXPECT_TRUE(model()->switchDisplayGroup("viewing_group.31010;viewing_group.31011"));
    EXPECT_FALSE(shown("main", "viewing_group.31010"));
    EXPECT_TRUE(shown("main", "viewing_group.31011"));
    EXPECT_EQ(changed.count(), 1);

    EXPECT_TRUE(model()->setDisplayGroupVisible("PP_SafeDepthsShown", true));
    EXPECT_EQ(scene("main")->parameters().at(35), QVariant(true));
    EXPECT_TRUE(model()->isDisplayGroupVisible("PP_SafeDepthsShown"));
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(model()->setDisplayGroupVisible("PP_Unknown", true));
    EXPECT_TRUE(logged("no pp parameter"));
    EXPECT_EQ(changed.count(), 2);
    for (const auto& [name, id] : ChartObjectsModel::kPortrayalParameterIds) {
        EXPECT_TRUE(model()->setDisplayGroupVisible(name, false));
        EXPECT_FALSE(model()->isDisplayGroupVisible(name));
        EXPECT_TRUE(model()->setDisplayGroupVisible(name, true));
        EXPECT_TRUE(model()->isDisplayGroupVisible(name)) << name.toStdString();
        EXPECT_EQ(scene("main")->parameters().at(id), QVariant(true));
    }
}

TEST_F(ChartObjectsModelTest, RefusedTreesKeepTheModelsTrees)
{
    ASSERT_TRUE(model()->fillDisplayGroupsTrees());
    ASSERT_EQ(tree()->trees().size(), 3u);
    scene("main")->refuseDisplayGroupsTrees(true);
    EXPECT_TRUE(model()->fillDisplayGroupsTrees());
    scene("main")->refuseDisplayGroupsTrees(false);
    EXPECT_TRUE(model()->trees().empty());
    EXPECT_EQ(tree()->trees().size(), 3u);
}

TEST_F(ChartObjectsModelTest, CancelRestoresTheMainSceneOnly)
{
    ASSERT_TRUE(shown("main", "viewing_group.33010"));
    ASSERT_TRUE(model()->fillDisplayGroupsTrees());
    model()->selectDisplayGroupTree(1);
    tree()->onGroupCheckboxClicked(rowOf("viewing_group.33010"));
    ASSERT_FALSE(shown("main", "viewing_group.33010"));
    scene("overview")->clearCalls();
    QSignalSpy changed(model(), &ChartObjectsModel::displayGroupsVisibleChanged);
    model()->btnCancelEditingDisplayGroupsClicked();
    EXPECT_TRUE(shown("main", "viewing_group.33010"));
    EXPECT_TRUE(scene("overview")->calls().empty());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tree()->rowCount(), 0);
    EXPECT_EQ(model()->trees().size(), 3u);
}

} // namespace
