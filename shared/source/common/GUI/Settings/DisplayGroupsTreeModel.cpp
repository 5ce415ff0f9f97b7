#include "GUI/Settings/DisplayGroupsTreeModel.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <new>

#include "GUI/GuiBase.h"
#include "GUI/Settings/DisplayGroupTreeNode.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

DisplayGroupsTreeModel::DisplayGroupsTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    m_rootNode = new DisplayGroupTreeNode(nullptr, nullptr, this);
    setRoles({QStringLiteral("dataRole")});
}

QVariantList DisplayGroupsTreeModel::roles() const
{
    QVariantList names;
    for (int id = Qt::UserRole + 1; id < m_nextRole; ++id) {
        names << QString::fromUtf8(m_roleNames.value(id));
    }
    return names;
}

void DisplayGroupsTreeModel::setRoles(const QVariantList& roles)
{
    for (const QVariant& role : roles) {
        m_roleNames.insert(m_nextRole++, role.toByteArray());
    }
}

DisplayGroupTreeNode* DisplayGroupsTreeModel::getNodeByIndex(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return nullptr;
    }
    return static_cast<DisplayGroupTreeNode*>(index.internalPointer());
}

QModelIndex DisplayGroupsTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    DisplayGroupTreeNode* parentNode = parent.isValid() ? getNodeByIndex(parent) : m_rootNode;
    DisplayGroupTreeNode* child = parentNode != nullptr ? parentNode->childNode(row) : nullptr;
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex DisplayGroupsTreeModel::parent(const QModelIndex& child) const
{
    DisplayGroupTreeNode* node = getNodeByIndex(child);
    DisplayGroupTreeNode* parentNode = node != nullptr ? node->parentNode() : nullptr;
    if (parentNode == nullptr || parentNode == m_rootNode) {
        return {};
    }
    return createIndex(parentNode->pos(), 0, parentNode);
}

int DisplayGroupsTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    DisplayGroupTreeNode* node = parent.isValid() ? getNodeByIndex(parent) : m_rootNode;
    return node != nullptr ? node->count() : 0;
}

int DisplayGroupsTreeModel::columnCount(const QModelIndex&) const { return 1; }

Qt::ItemFlags DisplayGroupsTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QVariant DisplayGroupsTreeModel::data(const QModelIndex& index, int role) const
{
    DisplayGroupTreeNode* node = getNodeByIndex(index);
    if (node == nullptr || node->group() == nullptr || role != Qt::UserRole + 1) {
        return {};
    }
    return QVariantList{node->group()->visible, QString::fromStdWString(node->group()->text)};
}

bool DisplayGroupsTreeModel::setDisplayGroupsTrees(const std::vector<DisplayGroupsTree>& trees)
{
    beginResetModel();
    m_rootNode->clear();
    m_trees = trees;
    translateTrees();
    endResetModel();
    return true;
}

void DisplayGroupsTreeModel::translateTrees()
{
    App* app = App::GetInstance();
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    settings::EcsSettings* ecs = settings != nullptr ? settings->ecsSettings() : nullptr;
    const QString language =
        ecs != nullptr ? ecs->getSetting(settings::EcsSettings::SYSTEM_LANGUAGE).toString() : QString();

    QFile file(m_translationFile);
    if (!file.exists()) {
        ECS_LOG(ERROR) << "Translate file not exist";
        return;
    }
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ECS_LOG(ERROR) << "Failed to open translate file";
        return;
    }
    QByteArray content = file.readAll();
    file.close();
    const int nul = content.indexOf('\0');
    if (nul >= 0) {
        content.truncate(nul);
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (document.isNull() || !document.isObject()) {
        ECS_LOG(ERROR) << "invalid json document";
        return;
    }
    const QJsonObject root = document.object();
    QHash<QString, QString> translations;
    translations.reserve(root.size());
    for (auto it = root.constBegin(); it != root.constEnd(); ++it) {
        translations.insert(it.key(), it.value().toObject().value(language).toString());
    }
    for (DisplayGroupsTree& tree : m_trees) {
        recursiveTranslate(tree.root, translations);
    }
}

void DisplayGroupsTreeModel::recursiveTranslate(DisplayGroup& group, const QHash<QString, QString>& translations)
{
    const auto it = translations.constFind(QString::fromStdWString(group.key));
    if (it != translations.constEnd() && !it.value().isEmpty()) {
        group.text = it.value().toStdWString();
    }
    for (DisplayGroup& child : group.children) {
        recursiveTranslate(child, translations);
    }
}

bool DisplayGroupsTreeModel::selectTree(unsigned index)
{
    if (m_trees.empty() || index >= m_trees.size()) {
        return false;
    }
    beginResetModel();
    m_rootNode->clear();
    addNodes(m_rootNode, m_trees[index].root);
    endResetModel();
    return true;
}

void DisplayGroupsTreeModel::addNodes(DisplayGroupTreeNode* parent, DisplayGroup& group)
{
    for (DisplayGroup& child : group.children) {
        auto* node = new DisplayGroupTreeNode(this, &child, parent);
        if (!child.children.empty()) {
            addNodes(node, child);
        }
        parent->insertNode(node);
    }
}

void DisplayGroupsTreeModel::clear()
{
    beginResetModel();
    m_rootNode->clear();
    m_trees.clear();
    endResetModel();
}

IScene* DisplayGroupsTreeModel::mainScene()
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

void DisplayGroupsTreeModel::nodeChanged(DisplayGroupTreeNode* node)
{
    const QModelIndex changed = getIndexByNode(node);
    if (changed.isValid()) {
        emit dataChanged(changed, changed);
    }
}

void DisplayGroupsTreeModel::onGroupCheckboxClicked(const QModelIndex& index)
{
    IScene* scene = mainScene();
    if (scene == nullptr) {
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    DisplayGroupTreeNode* node = index.isValid() ? getNodeByIndex(index) : m_rootNode;
    if (node == nullptr || node->group() == nullptr) {
        return;
    }
    const QString key = QString::fromStdWString(node->group()->key);
    bool visible = false;
    // The scene's state decides, not the row's copy.
    if (!sdkScene->getDisplayGroupVisibility(key, visible)) {
        ECS_LOG(ERROR) << "failed to get display group visibility: " << key.toStdString();
        return;
    }
    node->switchVisibility(scene, !visible);
    emit groupsVisibleChanged();
    App* app = App::GetInstance();
    settings::Settings* settings = app != nullptr ? app->GetSettings() : nullptr;
    if (settings::ChartSettings* chart = settings != nullptr ? settings->chartSettings() : nullptr) {
        emit chart->settingChanged(settings::ChartSettings::CHART_OBJECTS_CURRENT_PRESET, QVariant());
    }
}

bool DisplayGroupsTreeModel::setDisplayGroupVisibility(const QString& key, bool visible)
{
    if (m_rootNode == nullptr) {
        return false;
    }
    IScene* scene = mainScene();
    if (scene == nullptr) {
        return false;
    }
    return setNodeVisibilityRecursive(scene, m_rootNode, key, visible);
}

bool DisplayGroupsTreeModel::setNodeVisibilityRecursive(IScene* scene, DisplayGroupTreeNode* node, const QString& key,
                                                        bool visible)
{
    if (node == nullptr) {
        return false;
    }
    if (node->group() != nullptr && QString::fromStdWString(node->group()->key) == key) {
        node->switchVisibility(scene, visible);
        return true;
    }
    for (int i = 0; i < node->count(); ++i) {
        if (setNodeVisibilityRecursive(scene, node->childNode(i), key, visible)) {
            return true;
        }
    }
    return false;
}

QModelIndex DisplayGroupsTreeModel::getIndexByNode(DisplayGroupTreeNode* node) const
{
    if (node == nullptr || node == m_rootNode) {
        return {};
    }
    QList<int> positions;
    for (DisplayGroupTreeNode* at = node; at != nullptr && at != m_rootNode; at = at->parentNode()) {
        positions.prepend(at->pos());
    }
    QModelIndex result;
    for (int position : positions) {
        result = index(position, 0, result);
    }
    return result;
}

DisplayGroupTreeNode* DisplayGroupsTreeModel::getNodeByRow(int row) const
{
    return row < 0 ? nullptr : m_rootNode->childNode(row);
}

bool DisplayGroupsTreeModel::rootIsParent(const QModelIndex& index) const
{
    DisplayGroupTreeNode* node = getNodeByIndex(index);
    return node != nullptr && node->parentNode() == m_rootNode;
}

bool DisplayGroupsTreeModel::insertNode(DisplayGroupTreeNode* node, const QModelIndex& parent, int pos)
{
    DisplayGroupTreeNode* parentNode = parent.isValid() ? getNodeByIndex(parent) : m_rootNode;
    if (node == nullptr || parentNode == nullptr || pos >= parentNode->count()) {
        return false;
    }
    const int row = pos < 0 ? parentNode->count() : pos;
    beginInsertRows(parent, row, row);
    node->setParent(parentNode);
    const bool inserted = parentNode->insertNode(node, pos);
    endInsertRows();
    return inserted;
}

bool DisplayGroupsTreeModel::removeNode(const QModelIndex& parent, int pos)
{
    DisplayGroupTreeNode* parentNode = parent.isValid() ? getNodeByIndex(parent) : m_rootNode;
    if (parentNode == nullptr || pos < 0 || pos >= parentNode->count()) {
        return false;
    }
    beginRemoveRows(parent, pos, pos);
    const bool removed = parentNode->removeNode(pos);
    endRemoveRows();
    return removed;
}

} // namespace velmora::ecs::gui
