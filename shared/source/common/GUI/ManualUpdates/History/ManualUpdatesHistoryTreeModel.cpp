/*
 * Presents stored chart objects as a three-level tree of cells, master objects and slaves. A
 * refresh loads the objects on a pool thread, queues the list under a lock and posts
 * applyLoadedObjects, which swaps the list in on the GUI thread. Loads, picked objects and time
 * filtering all end in rebuild, which remakes the nodes inside a model reset. Nodes hold plain
 * pointers into m_objects, so the tree has to be cleared before that list is replaced. Row actions
 * resolve an index to its master object and pass it to the chart engine, the scene or the editor.
 */
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeModel.h"

#include <QDateTime>
#include <QQmlEngine>

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/History/ManualUpdatesHistoryTreeNode.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "GUI/SceneControls/MainScene.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "GUI/StateMachine/StateType.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

// Marks user-chart objects in two places: rebuild and data compare it with the cell name for order
// and label, while removeObject compares it with the dataset name to choose the delete call.
const std::wstring ManualUpdatesHistoryTreeModel::kUserChartDatasetName = L"mariner_objects";

namespace {

// Role numbers are handed out once for the whole class.
int g_nextHistoryRole = Qt::UserRole + 1;

QString historyWide(const std::wstring& text)
{
    return QString::fromStdWString(text);
}

// The shared pointer lets a running load keep the engine alive until it has finished with it.
std::shared_ptr<ISdkManager> historyChartEngine()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

GuiBase* historyGui()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetGui() : nullptr;
}

} // namespace

ManualUpdatesHistoryTreeModel::ManualUpdatesHistoryTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // The root is never shown as a row; it stands for the invalid index, and the cells are its
    // children.
    m_root = new ManualUpdatesHistoryTreeNode(nullptr);
    setRoles({"nameRole", "muRole", "editTimeRole", "showRole"});
}

// The wait comes first because a running refreshHistoryTask still uses m_lock and m_loaded, which
// are destroyed after this body.
ManualUpdatesHistoryTreeModel::~ManualUpdatesHistoryTreeModel()
{
    // A load still running posts to a model that is gone; its call is dropped.
    m_refreshTasks.waitForAll();
    delete m_root;
    m_root = nullptr;
}

void ManualUpdatesHistoryTreeModel::setRoles(const QList<QByteArray>& names)
{
    for (const QByteArray& name : names) {
        m_roles.insert(g_nextHistoryRole++, name);
    }
}

// Maps the invalid index to the root, which is how top-level rows are counted and fetched. Methods
// that need a real row have to check isValid themselves. The pointer inside an index is good only
// while its node exists, so an index must not be kept across a rebuild.
ManualUpdatesHistoryTreeNode* ManualUpdatesHistoryTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<ManualUpdatesHistoryTreeNode*>(index.internalPointer()) : m_root;
}

QModelIndex ManualUpdatesHistoryTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent)) {
        return {};
    }
    ManualUpdatesHistoryTreeNode* child = nodeOf(parent)->childNode(row);
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex ManualUpdatesHistoryTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid()) {
        return {};
    }
    ManualUpdatesHistoryTreeNode* parentNode = nodeOf(child)->parentNode();
    // Cells report an invalid parent, since the root has no index of its own.
    if (parentNode == nullptr || parentNode == m_root) {
        return {};
    }
    return createIndex(parentNode->pos(), 0, parentNode);
}

int ManualUpdatesHistoryTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt convention only column 0 has children.
    if (parent.column() > 0) {
        return 0;
    }
    return nodeOf(parent)->count();
}

int ManualUpdatesHistoryTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant ManualUpdatesHistoryTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) {
        return {};
    }
    const ManualUpdatesHistoryTreeNode* node = nodeOf(index);
    const MU::MasterObject* master = node->masterObject();
    const MU::SlaveObject* slave = node->slaveObject();
    switch (role) {
    case NameRole:
        if (master != nullptr) {
            return historyWide(master->className);
        }
        if (slave != nullptr) {
            return historyWide(slave->className);
        }
        // Neither a master nor a slave, so this is a cell row; the user-chart dataset gets a
        // translated label in place of its raw name.
        return node->cellName() == kUserChartDatasetName ? tr("User objects") : historyWide(node->cellName());
    case MuRole:
        // False for cells and slaves, and for operation 5, which also has no label under
        // EditTimeRole and so shows an empty time.
        return master != nullptr && master->operation != 5;
    case EditTimeRole: {
        if (master == nullptr) {
            return QString();
        }
        QString operation;
        switch (master->operation) {
        case 0:
            operation = tr("Added");
            break;
        case 1:
            operation = tr("Deleted");
            break;
        case 2:
        case 3:
        case 4:
            operation = tr("Changed");
            break;
        default:
            return QString();
        }
        // The stored time is milliseconds since the epoch in UTC, shown in local time. On a
        // machine set to UTC, operation 1 with time 0 reads "Deleted: 01.01.1970 00:00:00" in the
        // untranslated text.
        const QDateTime time =
            QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(master->operationTime), Qt::UTC).toLocalTime();
        return operation + ": " + time.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    }
    case ShowRole:
        return master != nullptr ? QVariant(master->visible) : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags ManualUpdatesHistoryTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QHash<int, QByteArray> ManualUpdatesHistoryTreeModel::roleNames() const
{
    return m_roles;
}

void ManualUpdatesHistoryTreeModel::refresh()
{
    // The result is ignored: a missing scene must not stop the reload.
    clearHighlight();
    // Sent before the task starts, so a listener hears the start ahead of the matching end.
    emit refreshStart();
    m_refreshTasks.start([this] { refreshHistoryTask(); });
}

// Each of the two reads may fail without losing the other: 3 updates and 2 user objects give one
// list of 5, and a failed first read still leaves the 2. A list is queued in every case, even an
// empty one, so that refreshEnd follows.
void ManualUpdatesHistoryTreeModel::refreshHistoryTask()
{
    std::vector<MU::MasterObject> loaded;
    // Without the chart engine the page still hears an end, with nothing in it: it would
    // otherwise stay disabled with no way to try again.
    if (std::shared_ptr<ISdkManager> sdk = historyChartEngine()) {
        if (std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager()) {
            std::vector<MU::MasterObject> updates;
            if (manager->getManualUpdates(updates)) {
                loaded = std::move(updates);
            } else {
                ECS_LOG(ERROR) << "Failed to get MU history";
            }
            std::vector<MU::MasterObject> userObjects;
            if (manager->getUserChartObjects(userObjects)) {
                loaded.insert(loaded.end(), std::make_move_iterator(userObjects.begin()),
                              std::make_move_iterator(userObjects.end()));
            } else {
                ECS_LOG(ERROR) << "Failed to get user chart history";
            }
        } else {
            ECS_LOG(ERROR) << "ManualUpdateManager is nullptr";
        }
    }
    {
        // Each queued list is followed by one posted call, and each call takes one list, so
        // overlapping refreshes are applied one by one. The lock is released before posting.
        std::lock_guard<std::mutex> guard(m_lock);
        m_loaded.push_back(std::move(loaded));
    }
    utils::QueuedCall::post(this, [this] { applyLoadedObjects(); });
}

void ManualUpdatesHistoryTreeModel::applyLoadedObjects()
{
    std::vector<MU::MasterObject> loaded;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        if (m_loaded.empty()) {
            return;
        }
        loaded = std::move(m_loaded.front());
        m_loaded.pop_front();
    }
    // An empty load reports the current time as both bounds.
    QDateTime earlier = QDateTime::currentDateTimeUtc();
    QDateTime latest = earlier;
    uint64_t earliestMs = 0;
    uint64_t latestMs = 0;
    // Measured before rebuild, because the swap there leaves the previous objects in this vector.
    if (timeBounds(loaded, earliestMs, latestMs)) {
        earlier = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(earliestMs), Qt::UTC);
        latest = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(latestMs), Qt::UTC);
    }
    // The tree first, then the page: after every refresh the time filter is off.
    rebuild(0, 0, &loaded);
    emit refreshEnd(QVariant(earlier), QVariant(latest));
}

// Filters the objects already in memory without asking the engine again. A zero at either end
// turns the time filter off.
void ManualUpdatesHistoryTreeModel::setTimeFilter(qulonglong start, qulonglong end)
{
    prepareData(start, end);
}

// The text takes effect when the reload started here reaches rebuild. That rebuild passes 0 and 0,
// so changing the text also drops a time filter that was set.
void ManualUpdatesHistoryTreeModel::setFilter(const QString& filter)
{
    if (filter == m_filter) {
        return;
    }
    m_filter = filter;
    emit filterChanged(m_filter);
    refresh();
}

void ManualUpdatesHistoryTreeModel::reset()
{
    clearHighlight();
    beginResetModel();
    // Only the nodes go; m_objects stays loaded, and a later setTimeFilter builds the tree from it
    // again.
    m_root->clear();
    endResetModel();
}

// Works on a copy because rebuild swaps its argument with m_objects. The text filter still applies
// to the given objects. False means at least one object that passed the filter had no readable
// cell; the others are listed all the same.
bool ManualUpdatesHistoryTreeModel::setObjects(const std::vector<MU::MasterObject>& objects)
{
    std::vector<MU::MasterObject> copies = objects;
    return rebuild(0, 0, &copies);
}

bool ManualUpdatesHistoryTreeModel::prepareData(uint64_t start, uint64_t end)
{
    return rebuild(start, end, nullptr);
}

bool ManualUpdatesHistoryTreeModel::rebuild(uint64_t start, uint64_t end, std::vector<MU::MasterObject>* replacement)
{
    beginResetModel();
    // Must precede the swap: the old nodes point into the objects about to leave m_objects.
    m_root->clear();
    if (replacement != nullptr) {
        m_objects.swap(*replacement);
    }
    // Either zero disables both limits, so 0 to 500 filters nothing. Otherwise both ends are
    // inclusive: 100 to 200 keeps times 100 and 200 and drops 201.
    const bool timeFilterOff = start == 0 || end == 0;
    std::map<std::wstring, std::vector<MU::MasterObject*>> groups;
    bool complete = true;
    // Taken by reference because the addresses end up in the nodes. Adding to or removing from
    // m_objects while the tree stands could leave those pointers dangling.
    for (MU::MasterObject& object : m_objects) {
        if (!timeFilterOff && (object.operationTime < start || object.operationTime > end)) {
            continue;
        }
        // Matches part of the master's class name, with case; slave names are not searched.
        if (!m_filter.isEmpty() && !historyWide(object.className).contains(m_filter, Qt::CaseSensitive)) {
            continue;
        }
        QString cellName;
        if (object.cell == nullptr || !object.cell->getName(cellName)) {
            // One object the engine could not place leaves the others listed.
            ECS_LOG(ERROR) << "object without a readable cell: " << historyWide(object.className).toStdString();
            complete = false;
            continue;
        }
        // The map sorts cells by name, while objects within a cell keep their order from
        // m_objects. A cell with no object left after filtering gets no entry and so no row.
        groups[cellName.toStdWString()].push_back(&object);
    }
    // Holds the addresses of the map's keys, which stay put because no key is added from here on.
    // The user chart goes first: "A1", "mariner_objects", "Z9" are listed as "mariner_objects",
    // "A1", "Z9".
    std::vector<const std::wstring*> order;
    order.reserve(groups.size());
    const auto userChart = groups.find(kUserChartDatasetName);
    if (userChart != groups.end()) {
        order.push_back(&userChart->first);
    }
    for (const auto& group : groups) {
        if (group.first != kUserChartDatasetName) {
            order.push_back(&group.first);
        }
    }
    for (const std::wstring* name : order) {
        auto* cellNode = new ManualUpdatesHistoryTreeNode(m_root);
        cellNode->setCellName(*name);
        for (MU::MasterObject* object : groups[*name]) {
            auto* masterNode = new ManualUpdatesHistoryTreeNode(cellNode);
            masterNode->setMasterObject(object);
            // Slave nodes point into the master's own slave list, so that list must not change
            // either while the tree stands.
            for (MU::SlaveObject& slave : object->slaves) {
                auto* slaveNode = new ManualUpdatesHistoryTreeNode(masterNode);
                slaveNode->setSlaveObject(&slave);
                masterNode->insertNode(slaveNode, -1);
            }
            cellNode->insertNode(masterNode, -1);
        }
        m_root->insertNode(cellNode, -1);
    }
    endResetModel();
    return complete;
}

// Returns false for an empty list and leaves both outputs untouched. Times 30, 10 and 20 give 10
// and 30.
bool ManualUpdatesHistoryTreeModel::timeBounds(const std::vector<MU::MasterObject>& objects, uint64_t& earliest,
                                               uint64_t& latest)
{
    if (objects.empty()) {
        return false;
    }
    uint64_t low = objects.front().operationTime;
    uint64_t high = low;
    for (const MU::MasterObject& object : objects) {
        low = std::min(low, object.operationTime);
        high = std::max(high, object.operationTime);
    }
    earliest = low;
    latest = high;
    return true;
}

// Covers all loaded objects, including those the filters hide.
bool ManualUpdatesHistoryTreeModel::getEarlierAndLatestObjectsTime(uint64_t& earliest, uint64_t& latest) const
{
    return timeBounds(m_objects, earliest, latest);
}

bool ManualUpdatesHistoryTreeModel::activateStatePickToObjectsFromChart()
{
    GuiBase* gui = historyGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "state machine is nullptr";
        return false;
    }
    window->activateState(ManualUpdateSelectStateType);
    return true;
}

bool ManualUpdatesHistoryTreeModel::deactivateStatePickToObjectsFromChart()
{
    GuiBase* gui = historyGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    VLMWindow* window = gui->getWindow(0);
    if (window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return false;
    }
    window->deactivateState();
    return true;
}

QString ManualUpdatesHistoryTreeModel::getObjectNameByIndex(const QModelIndex& index) const
{
    if (!index.isValid() || nodeOf(index)->masterObject() == nullptr) {
        return {};
    }
    return historyWide(nodeOf(index)->masterObject()->className);
}

// Rows without a master object count as deleted, so a caller testing for a live object needs no
// separate check for cells and slaves.
bool ManualUpdatesHistoryTreeModel::getObjectDeleted(const QModelIndex& index) const
{
    if (!index.isValid() || nodeOf(index)->masterObject() == nullptr) {
        return true;
    }
    return nodeOf(index)->masterObject()->operation == 1;
}

bool ManualUpdatesHistoryTreeModel::switchObjectVisibility(const QModelIndex& index)
{
    // Type 1 guarantees a master object, so the pointer is dereferenced below without another
    // check.
    if (nodeType(index) != 1) {
        return false;
    }
    std::shared_ptr<ISdkManager> sdk = historyChartEngine();
    if (sdk == nullptr) {
        return false;
    }
    std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (manager == nullptr) {
        ECS_LOG(ERROR) << "ManualUpdateManager is nullptr";
        return false;
    }
    const MU::MasterObject& object = *nodeOf(index)->masterObject();
    if (!manager->setObjectVisibility(object, !object.visible)) {
        ECS_LOG(ERROR) << "Failed set feature visibility";
        return false;
    }
    // The flag in m_objects is not changed here; the row shows the new state once the reload has
    // been applied. That reload also turns the time filter off.
    refresh();
    emit modelReseted();
    return true;
}

bool ManualUpdatesHistoryTreeModel::locateSceneToObject(const QModelIndex& index)
{
    if (nodeType(index) != 1) {
        return false;
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return false;
    }
    const std::vector<QGeoCoordinate>& points = nodeOf(index)->masterObject()->geometry.points;
    // Centres on the first point of the geometry, by latitude and longitude alone. An object
    // without points leaves the scene where it is.
    if (!points.empty()) {
        sdkScene->setSceneCenter(QGeoCoordinate(points.front().latitude(), points.front().longitude()));
    }
    // Nothing is highlighted, so the page offers no "Deselect" for it.
    return false;
}

// Deletes in the engine first and touches the tree after that succeeds, so a refused delete leaves
// the row in place. Once the engine has deleted the object the result is true, even if the row
// could not be removed.
bool ManualUpdatesHistoryTreeModel::removeObject(const QModelIndex& index)
{
    if (nodeType(index) != 1) {
        return false;
    }
    std::shared_ptr<ISdkManager> sdk = historyChartEngine();
    if (sdk == nullptr) {
        return false;
    }
    std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (manager == nullptr) {
        ECS_LOG(ERROR) << "ManualUpdateManager is nullptr";
        return false;
    }
    const MU::MasterObject& object = *nodeOf(index)->masterObject();
    QString datasetName;
    if (object.cell == nullptr || !object.cell->getDatasetName(datasetName)) {
        return false;
    }
    // User-chart objects and manual updates have separate delete calls, and the dataset name
    // decides between them.
    const bool deleted = datasetName.toStdWString() == kUserChartDatasetName ? manager->deleteUserChartObject(object)
                                                                             : manager->deleteManualUpdate(object);
    if (!deleted) {
        ECS_LOG(ERROR) << "Failed to delete feature";
        return false;
    }
    ManualUpdatesHistoryTreeNode* node = getNodeByIndex(index);
    if (node == nullptr) {
        ECS_LOG(ERROR) << "node is nullptr";
        return true;
    }
    // The parent index is that of the object's cell, and pos() is the object's row within it.
    if (!removeNode(getIndexByNode(node->parentNode()), node->pos())) {
        ECS_LOG(ERROR) << "failed to remove node";
    }
    return true;
}

bool ManualUpdatesHistoryTreeModel::editObject(const QModelIndex& index)
{
    if (nodeType(index) != 1) {
        return false;
    }
    auto* gui = historyGui();
    if (gui == nullptr || gui->m_manualUpdates == nullptr) {
        return false;
    }
    ManualUpdatesObjectEditorModel* editor = gui->m_manualUpdates->getManualUpdatesObjectEditorModel();
    if (editor == nullptr) {
        return false;
    }
    editor->setEditingObject(*nodeOf(index)->masterObject());
    return true;
}

// Each missing link on the way to the scene is logged and gives false, so the method can be called
// before the scene exists.
bool ManualUpdatesHistoryTreeModel::clearHighlight()
{
    GuiBase* gui = historyGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return false;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return false;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return false;
    }
    return sdkScene->clearHighlight();
}

// Gives null for an invalid index, unlike nodeOf, so the root is not handed to QML.
ManualUpdatesHistoryTreeNode* ManualUpdatesHistoryTreeModel::getNodeByIndex(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return nullptr;
    }
    ManualUpdatesHistoryTreeNode* node = nodeOf(index);
    // The tree owns its nodes; QML only borrows them.
    QQmlEngine::setObjectOwnership(node, QQmlEngine::CppOwnership);
    return node;
}

// Walks up to the root collecting row positions, then replays them from the top through index().
// The second slave of the first object in the third cell collects 1, 0, 2 and is resolved as 2, 0,
// 1. The root and null give an invalid index.
QModelIndex ManualUpdatesHistoryTreeModel::getIndexByNode(ManualUpdatesHistoryTreeNode* node) const
{
    if (node == nullptr || node == m_root) {
        return {};
    }
    std::vector<int> positions;
    for (ManualUpdatesHistoryTreeNode* n = node; n != nullptr && n != m_root; n = n->parentNode()) {
        positions.push_back(n->pos());
    }
    QModelIndex result;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        result = index(*it, 0, result);
    }
    return result;
}

// Searches the cell rows by raw name, not by the label shown: "mariner_objects" is found where the
// translated "User objects" is not.
QModelIndex ManualUpdatesHistoryTreeModel::getIndexByName(const QString& name) const
{
    const std::wstring wanted = name.toStdWString();
    for (int row = 0; row < m_root->count(); ++row) {
        if (m_root->childNode(row)->cellName() == wanted) {
            return index(row, 0);
        }
    }
    return {};
}

bool ManualUpdatesHistoryTreeModel::insertNode(ManualUpdatesHistoryTreeNode* node, const QModelIndex& parent, int pos)
{
    ManualUpdatesHistoryTreeNode* parentNode = nodeOf(parent);
    // A negative position appends, and a position equal to the count is refused. With 3 children,
    // -1 inserts as row 3, 2 inserts as row 2, and 3 returns false.
    if (node == nullptr || pos >= parentNode->count()) {
        return false;
    }
    const int row = pos < 0 ? parentNode->count() : pos;
    beginInsertRows(parent, row, row);
    const bool inserted = parentNode->insertNode(node, pos);
    endInsertRows();
    return inserted;
}

bool ManualUpdatesHistoryTreeModel::removeNode(const QModelIndex& parent, int pos)
{
    ManualUpdatesHistoryTreeNode* parentNode = nodeOf(parent);
    if (pos < 0 || pos >= parentNode->count()) {
        return false;
    }
    // Qt requires the removal to be announced while the row still exists, so the range check has
    // to come before this call. The default position of -1 is refused there.
    beginRemoveRows(parent, pos, pos);
    const bool removed = parentNode->removeNode(pos);
    endRemoveRows();
    return removed;
}

// True for cell rows, as they are the root's direct children.
bool ManualUpdatesHistoryTreeModel::rootIsParent(const QModelIndex& index) const
{
    return index.isValid() && nodeOf(index)->parentNode() == m_root;
}

// Relies on rebuild giving each node just one of a cell name, a master object or a slave object.
// The row actions use the result 1 as their guard.
int ManualUpdatesHistoryTreeModel::nodeType(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return -1;
    }
    const ManualUpdatesHistoryTreeNode* node = nodeOf(index);
    if (!node->cellName().empty()) {
        return 0;
    }
    if (node->masterObject() != nullptr) {
        return 1;
    }
    if (node->slaveObject() != nullptr) {
        return 2;
    }
    return -1;
}

} // namespace velmora::ecs::gui
