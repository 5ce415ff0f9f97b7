/*
 * Mediates between a settings page and the two places that hold chart visibility: the settings
 * store and the engine scene of the main chart. Preset calls turn shown names into internal ones
 * for the store. isDisplayGroupVisible and setDisplayGroupVisible treat names containing "PP" as
 * numbered scene parameters; other strings are split into keys, read from the scene and written to
 * the store and the tree model. Tree editing starts with fillDisplayGroupsTrees, and a cancel
 * writes m_trees back to the scene, so m_trees must stay filled until the edit ends.
 */
#include "GUI/Settings/ChartObjectsModel.h"

#include "GUI/GuiBase.h"
#include "GUI/Settings/DisplayGroupsTreeModel.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

namespace {

// Null comes back when the app, its settings or the chart settings are absent; callers turn that
// into an empty or false result.
settings::ChartSettings* chartSettings()
{
    App* app = App::GetInstance();
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    return settings != nullptr ? settings->chartSettings() : nullptr;
}

// Empty parts are kept: "a;;b" gives "a", "" and "b", and an empty string gives one empty key. A
// caller that wants no key for empty input has to test for it first, as isDisplayGroupVisible
// does.
QStringList keysOf(const QString& group) { return group.split(QLatin1Char(';'), Qt::KeepEmptyParts); }

// Case-sensitive, and matches at any place in the string, so a display group key holding these
// letters would take the portrayal path.
bool isPortrayal(const QString& group) { return group.contains(QLatin1String("PP")); }

} // namespace

// Maps a portrayal name to its parameter number in the engine scene. A "PP" name not listed here
// reads as not visible and is refused by setDisplayGroupVisible, so a new parameter needs an entry
// first.
const std::map<QString, unsigned> ChartObjectsModel::kPortrayalParameterIds{
    {QStringLiteral("PP_DangerInShallowWaters"), 10},
    {QStringLiteral("PP_UsePeriodicAttributes"), 15},
    {QStringLiteral("PP_SafeHazardsShown"), 34},
    {QStringLiteral("PP_SafeDepthsShown"), 35},
    {QStringLiteral("PP_HighlightDateDependentObjects"), 47},
    {QStringLiteral("PP_UseNationalAttributes"), 48},
};

ChartObjectsModel::ChartObjectsModel(QObject* parent) : QObject(parent)
{
    // Keys are the store's internal names, values the translated ones. tr() runs once here, so the
    // shown names stay in the language active at construction.
    m_presetDisplayNames.insert(QStringLiteral("Base"), tr("Base"));
    m_presetDisplayNames.insert(QStringLiteral("Standard"), tr("Standard"));
    m_presetDisplayNames.insert(QStringLiteral("Full"), tr("Full"));
    // Owned through its Qt parent, so no delete is needed, and QML does not take ownership of the
    // pointer it gets from getDisplayGroupTreeModel.
    m_treeModel = new DisplayGroupsTreeModel(this);
    connect(m_treeModel, &DisplayGroupsTreeModel::groupsVisibleChanged, this,
            &ChartObjectsModel::displayGroupsVisibleChanged);
}

QObject* ChartObjectsModel::getDisplayGroupTreeModel() const { return m_treeModel; }

IScene* ChartObjectsModel::mainScene()
{
    App* app = App::GetInstance();
    GuiBase* gui = app != nullptr ? app->GetGui() : nullptr;
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return nullptr;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
    }
    return scene;
}

ISDKScene* ChartObjectsModel::mainSdkScene(const char* missingText)
{
    // mainScene has already logged a missing scene, so missingText covers just a scene that has no
    // engine scene.
    IScene* scene = mainScene();
    if (scene == nullptr) {
        return nullptr;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << missingText;
    }
    return sdkScene;
}

// Searches the map by value, because the page sends back the name it was shown. A name without a
// match is returned unchanged, which lets user presets pass through. If two translations were
// equal, the first key in order would win.
QString ChartObjectsModel::internalName(const QString& shown) const
{
    // QMap iterates its keys sorted: "Base", "Full", "Standard".
    for (auto it = m_presetDisplayNames.constBegin(); it != m_presetDisplayNames.constEnd(); ++it) {
        if (it.value() == shown) {
            return it.key();
        }
    }
    return shown;
}

QStringList ChartObjectsModel::getPresetsList() const
{
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr) {
        return {};
    }
    QStringList names;
    for (const QString& name : chart->getChartObjectsPresetsList()) {
        // The second argument is the fallback: a preset missing from the map is shown under its
        // stored name.
        names << m_presetDisplayNames.value(name, name);
    }
    return names;
}

QStringList ChartObjectsModel::getEditableChartObjectsPresetsList() const
{
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr) {
        return {};
    }
    const QStringList standard = chart->getStdPresetsList();
    QStringList names;
    for (const QString& name : chart->getChartObjectsPresetsList()) {
        if (!standard.contains(name)) {
            // Names leave as stored, without translation, which suits deletePreset: it hands its
            // argument to the store without calling internalName.
            names << name;
        }
    }
    return names;
}

QString ChartObjectsModel::getCurrentPreset() const
{
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr) {
        return {};
    }
    const QString name = chart->getSetting(settings::ChartSettings::CHART_OBJECTS_CURRENT_PRESET).toString();
    return m_presetDisplayNames.value(name, name);
}

bool ChartObjectsModel::isPresetEditable(const QString& name) const
{
    settings::ChartSettings* chart = chartSettings();
    // The standard list holds internal names, so the shown name is converted before the
    // comparison. A name the store does not know counts as editable.
    return chart != nullptr && !chart->getStdPresetsList().contains(internalName(name));
}

bool ChartObjectsModel::loadPreset(const QString& name)
{
    settings::ChartSettings* chart = chartSettings();
    return chart != nullptr && chart->loadPreset(internalName(name));
}

bool ChartObjectsModel::deletePreset(const QString& name)
{
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr || !chart->removeChartObjectsPreset(name)) {
        return false;
    }
    // Standard is loaded whichever preset was removed, and the outcome of that load does not
    // affect the return value.
    chart->loadPreset(QStringLiteral("Standard"));
    return true;
}

bool ChartObjectsModel::isPortrayalVisible(const QString& name) const
{
    const auto it = kPortrayalParameterIds.find(name);
    if (it == kPortrayalParameterIds.end()) {
        return false;
    }
    ISDKScene* scene = mainSdkScene("sdkScene is nullptr");
    QVariant value;
    // The order matters: getParameter fills value before toBool reads it, and a failed read ends
    // the chain with false.
    return scene != nullptr && scene->getParameter(it->second, value) && value.toBool();
}

bool ChartObjectsModel::isDisplayGroupVisible(const QString& group) const
{
    if (group.isEmpty()) {
        return false;
    }
    if (isPortrayal(group)) {
        return isPortrayalVisible(group);
    }
    ISDKScene* scene = mainSdkScene("sdk scene is nullptr");
    if (scene == nullptr) {
        return false;
    }
    // A combined group is visible when all its keys are: for "a;b", a visible and b hidden give
    // false. The walk stops at the first hidden or unreadable key.
    for (const QString& key : keysOf(group)) {
        bool visible = false;
        if (!scene->getDisplayGroupVisibility(key, visible)) {
            ECS_LOG(ERROR) << "failed to get display group visibility: " << key.toStdString();
            return false;
        }
        if (!visible) {
            return false;
        }
    }
    return true;
}

// Inverts each readable key from its own state in the scene, so a mixed group stays mixed: "a;b"
// with a visible and b hidden ends with a hidden and b visible. Use setDisplayGroupVisible to give
// all keys one state.
bool ChartObjectsModel::switchDisplayGroup(const QString& group)
{
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr) {
        return false;
    }
    ISDKScene* scene = mainSdkScene("sdkScene is nullptr");
    if (scene == nullptr) {
        return false;
    }
    for (const QString& key : keysOf(group)) {
        bool visible = false;
        if (!scene->getDisplayGroupVisibility(key, visible)) {
            ECS_LOG(ERROR) << " failed to get display group visibility: " << key.toStdString();
            // An unreadable key has no known state to invert, so it is skipped and the remaining
            // keys are still switched.
            continue;
        }
        chart->setDisplayGroupVisibility(key, !visible);
        m_treeModel->setDisplayGroupVisibility(key, !visible);
    }
    emit displayGroupsVisibleChanged();
    return true;
}

bool ChartObjectsModel::setDisplayGroupVisible(const QString& group, bool visible)
{
    if (isPortrayal(group)) {
        const auto it = kPortrayalParameterIds.find(group);
        if (it == kPortrayalParameterIds.end()) {
            ECS_LOG(ERROR) << "no pp parameter";
            return false;
        }
        ISDKScene* scene = mainSdkScene("sdkScene is nullptr");
        if (scene == nullptr) {
            return false;
        }
        // Portrayal parameters go straight to the scene and bypass the chart settings, so this
        // path works without them.
        scene->setParameter(it->second, QVariant(visible));
        emit displayGroupsVisibleChanged();
        return true;
    }
    settings::ChartSettings* chart = chartSettings();
    if (chart == nullptr) {
        return false;
    }
    // The store and the tree model get the same value, which keeps an open tree in step with the
    // settings. Unlike switchDisplayGroup, this needs no scene.
    for (const QString& key : keysOf(group)) {
        chart->setDisplayGroupVisibility(key, visible);
        m_treeModel->setDisplayGroupVisibility(key, visible);
    }
    emit displayGroupsVisibleChanged();
    return true;
}

bool ChartObjectsModel::fillDisplayGroupsTrees()
{
    // Old trees are dropped before the scene is looked up, so after a failure a cancel has nothing
    // stale to write back.
    m_trees.clear();
    ISDKScene* scene = mainSdkScene("sdk scene is nullptr");
    if (scene == nullptr) {
        return false;
    }
    if (scene->getDisplayGroupsTrees(m_trees)) {
        m_treeModel->setDisplayGroupsTrees(m_trees);
    }
    return true;
}

void ChartObjectsModel::selectDisplayGroupTree(uint index)
{
    // With three trees loaded, indexes 0 to 2 pass and larger ones are ignored. With none loaded,
    // the tree model gets the index as given.
    if (m_trees.empty() || index < m_trees.size()) {
        m_treeModel->selectTree(index);
    }
}

void ChartObjectsModel::clearDisplayGroupsTrees()
{
    m_treeModel->clear();
    m_trees.clear();
}

// Has to run before clearDisplayGroupsTrees, which empties m_trees and leaves nothing to restore.
// Without a main scene it returns early and the tree model keeps its content.
void ChartObjectsModel::btnCancelEditingDisplayGroupsClicked()
{
    IScene* scene = mainScene();
    if (scene == nullptr) {
        return;
    }
    for (const DisplayGroupsTree& tree : m_trees) {
        setDisplayGroupVisibility(scene, tree.root);
    }
    m_treeModel->clear();
    emit displayGroupsVisibleChanged();
}

void ChartObjectsModel::setDisplayGroupVisibility(IScene* scene, const DisplayGroup& group)
{
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    const QString key = QString::fromStdWString(group.key);
    if (!sdkScene->setDisplayGroupVisibility(key, group.visible)) {
        ECS_LOG(ERROR) << "failed to set display group visibility: " << key.toStdString();
    }
    // Children are written after their parent, with their own stored flags, so a hidden parent
    // does not force them hidden. They are visited even when the parent's key failed.
    for (const DisplayGroup& child : group.children) {
        setDisplayGroupVisibility(scene, child);
    }
}

} // namespace velmora::ecs::gui
