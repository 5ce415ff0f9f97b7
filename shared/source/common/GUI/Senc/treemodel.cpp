/*
 * Presents chart datasets and their cells to views as a two-level tree and carries show, frame,
 * centre and delete requests for a row to the chart engine. The hidden root holds dataset nodes,
 * which have no cell pointer; the cell nodes below them hold both their dataset and their cell,
 * and that difference decides how a row is treated. A rebuild creates the nodes and also looks up
 * the boundary layer, so frame requests do nothing until a rebuild has found it. Changes go to the
 * engine first, and the tree follows only when the engine reports success. Model indexes carry
 * plain node pointers, so an index kept across a rebuild or a removal must not be used again.
 */
#include "GUI/Senc/treemodel.h"

#include <QDateTime>
#include <QGeoCoordinate>

#include <algorithm>
#include <ctime>

#include "app/SencManagerLookup.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IChartDataSet.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "sdk/layers/ICellBoundaryLayer.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::MainScene;

namespace {

constexpr int kBoundaryLayerId = 10;
// Cell attribute ids of the chart engine.
constexpr int kEdition = 6;
constexpr int kUpdateNumber = 7;
constexpr int kUpdateDate = 8;
constexpr int kIssueDate = 9;
constexpr int kCompilationScale = 33;
constexpr int kSouthLatitude = 41;
constexpr int kWestLongitude = 42;
constexpr int kNorthLatitude = 43;
constexpr int kEastLongitude = 44;
constexpr int kInformation = 53;
constexpr int kOfficial = 55;
constexpr int kPermitEnd = 60;

std::shared_ptr<ISdkManager> sdkManager()
{
    // Without an application object the answer is null, so callers test the result before use.
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

QString notDefined() { return SencTreeModel::tr("n/d"); }

// A date attribute as local "dd.MM.yyyy"; empty when the cell does not have it.
QString dateOf(const IChartCell& cell, int id)
{
    QVariant value;
    if (!cell.getAttribute(id, value)) {
        return QString();
    }
    bool ok = false;
    // The number is read as milliseconds since the epoch and rounded down to whole seconds below.
    // For -1 that gives (-1 - 999) / 1000 = -1, where plain division would give 0 and move the
    // moment past the epoch.
    const qlonglong ms = value.toLongLong(&ok);
    if (!ok) {
        return QString();
    }
    // The C library's conversion: a tree of many cells draws three dates a row, and Qt's own
    // local-time path costs several times as much.
    const time_t seconds = static_cast<time_t>(ms >= 0 ? ms / 1000 : (ms - 999) / 1000);
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr) {
        return QString();
    }
    // The C structure counts months from 0 and years from 1900: tm_mday 5, tm_mon 2 and tm_year
    // 124 come out as "05.03.2024".
    return QStringLiteral("%1.%2.%3")
        .arg(local.tm_mday, 2, 10, QLatin1Char('0'))
        .arg(local.tm_mon + 1, 2, 10, QLatin1Char('0'))
        .arg(local.tm_year + 1900, 4, 10, QLatin1Char('0'));
}

} // namespace

SencTreeModel::SencTreeModel(QObject* parent) : QAbstractItemModel(parent)
{
    // Registered by name so that the results carried by chartDeleted can also travel through a
    // queued connection.
    qRegisterMetaType<ChartInstallationResults>("ChartInstallationResults");
    // The order matters: setRoles numbers the names in sequence, and data() answers by the role
    // constants from NameRole to ActualRole. A name added or moved here without the same change in
    // the constants would deliver another column's value.
    setRoles({QStringLiteral("nameRole"), QStringLiteral("scaleRole"), QStringLiteral("editionRole"),
              QStringLiteral("editionDateRole"), QStringLiteral("updateRole"), QStringLiteral("lastUpdateRole"),
              QStringLiteral("officialRole"), QStringLiteral("infoRole"), QStringLiteral("agencyRole"),
              QStringLiteral("certRole"), QStringLiteral("coverRole"), QStringLiteral("showRole"),
              QStringLiteral("actualRole")});
}

SencTreeModel::~SencTreeModel() = default;

QVariantList SencTreeModel::roles() const
{
    QVariantList out;
    QList<int> ids = m_roles.keys();
    // The hash returns its keys in no fixed order; sorting by id restores the order in which the
    // names were registered.
    std::sort(ids.begin(), ids.end());
    for (int id : ids) {
        out << QString::fromUtf8(m_roles.value(id));
    }
    return out;
}

// Adds to the roles already present instead of replacing them, since the id counter keeps running
// between calls.
void SencTreeModel::setRoles(const QVariantList& names)
{
    // Counted per model, so that every instance answers the ids its role names carry.
    for (const QVariant& name : names) {
        m_roles.insert(m_nextRole++, name.toString().toUtf8());
    }
}

QHash<int, QByteArray> SencTreeModel::roleNames() const { return m_roles; }

// Reads back the node that createIndex stored in the index. An invalid index gives null, not the
// root, so methods that accept the top level put &m_root in its place themselves.
TreeNode* SencTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex SencTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks the row and column against rowCount and columnCount, so a column other than 0 or a
    // row past the end yields an invalid index before any node is touched.
    if (!hasIndex(row, column, parent)) {
        return QModelIndex();
    }
    const TreeNode* parentNode = parent.isValid() ? nodeOf(parent) : &m_root;
    TreeNode* child = parentNode != nullptr ? parentNode->childNode(row) : nullptr;
    return child != nullptr ? createIndex(row, column, child) : QModelIndex();
}

QModelIndex SencTreeModel::parent(const QModelIndex& index) const
{
    const TreeNode* node = nodeOf(index);
    TreeNode* parentNode = node != nullptr ? node->parentNode() : nullptr;
    // The root is never given an index of its own: the parent of a dataset row is reported as
    // invalid, which is how Qt marks the top level.
    if (parentNode == nullptr || parentNode == &m_root) {
        return QModelIndex();
    }
    return createIndex(parentNode->pos(), 0, parentNode);
}

int SencTreeModel::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention only column 0 has children; without this test a view could find the same
    // subtree under other columns.
    if (parent.column() > 0) {
        return 0;
    }
    const TreeNode* node = parent.isValid() ? nodeOf(parent) : &m_root;
    return node != nullptr ? node->count() : 0;
}

int SencTreeModel::columnCount(const QModelIndex&) const { return 1; }

Qt::ItemFlags SencTreeModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? QAbstractItemModel::flags(index) : Qt::NoItemFlags;
}

QVariant SencTreeModel::data(const QModelIndex& index, int role) const
{
    const TreeNode* node = nodeOf(index);
    if (node == nullptr || role < NameRole || role > ActualRole) {
        return QVariant();
    }
    switch (role) {
    // These three roles are answered before the row's kind is looked at, so they hold for dataset
    // and cell rows alike; the agency is an empty text for both.
    case CoverRole:
        return node->frameState();
    case ShowRole:
        return node->showState();
    case AgencyRole:
        return QString();
    default:
        break;
    }
    // The cell has to be tested before the dataset, because a cell node carries its dataset too
    // and would otherwise answer with the dataset's name.
    if (node->cellPtr()) {
        return cellData(node, role);
    }
    const std::shared_ptr<IChartDataSet> dataset = node->datasetPtr();
    if (role == NameRole && dataset) {
        QString name;
        return dataset->getName(name) ? QVariant(name) : QVariant();
    }
    if (role == CertRole) {
        return QString();
    }
    return QVariant();
}

// Called only for nodes whose cell pointer is set, so the cell is used without a test. A missing
// scale gives an invalid value, while the other missing attributes give the "n/d" text.
QVariant SencTreeModel::cellData(const TreeNode* node, int role) const
{
    const std::shared_ptr<IChartCell> cell = node->cellPtr();
    QVariant value;
    switch (role) {
    case NameRole: {
        QString name;
        return cell->getName(name) ? QVariant(name) : QVariant();
    }
    case ScaleRole:
        return cell->getAttribute(kCompilationScale, value) ? value : QVariant();
    case EditionRole:
        return cell->getAttribute(kEdition, value) ? value : QVariant(notDefined());
    case UpdateRole:
        return cell->getAttribute(kUpdateNumber, value) ? value : QVariant(notDefined());
    case OfficialRole:
        return cell->getAttribute(kOfficial, value) ? value : QVariant(notDefined());
    case InfoRole:
        return cell->getAttribute(kInformation, value) ? value : QVariant(notDefined());
    case EditionDateRole:
    case LastUpdateRole: {
        const QString date = dateOf(*cell, role == EditionDateRole ? kIssueDate : kUpdateDate);
        return date.isEmpty() ? notDefined() : date;
    }
    case CertRole: {
        const QString date = dateOf(*cell, kPermitEnd);
        return date.isEmpty() ? notDefined() : tr("to ") + date;
    }
    case ActualRole: {
        int status = 0;
        // The status is asked for the present moment on each read, so the same row can change its
        // answer with time although no dataChanged is sent.
        if (!cell->getActuality(status, QDateTime::currentMSecsSinceEpoch())) {
            return notDefined();
        }
        switch (status) {
        case 0:
            return notDefined();
        case 1:
            return tr("Up to date");
        case 2:
            return tr("Outdated");
        case 3:
            return tr("Withdraw");
        default:
            return QVariant();
        }
    }
    default:
        return QVariant();
    }
}

// ---------------------------------------------------------------------------------------
// Rebuild

void SencTreeModel::setDatasets(const std::vector<std::shared_ptr<IChartDataSet>>& datasets) { resetModel(datasets); }

// Sums up one state of the children: 0 when all are 0, 1 when none is, 2 when they are mixed.
// Cells with 0, 1, 0 give 2, and 1, 1 give 1; a node without children gives 0. The member pointer
// picks the show or the frame state.
int SencTreeModel::aggregate(const TreeNode* node, int (TreeNode::*state)() const)
{
    bool shown = false;
    bool other = false;
    for (int i = 0; i < node->count(); ++i) {
        ((node->childNode(i)->*state)() == 0 ? shown : other) = true;
    }
    if (!other) {
        return 0;
    }
    return shown ? 2 : 1;
}

// The answer tells only whether there is a scene. It is true even when the layer was not found, so
// the caller must still test m_boundaryLayer before using it.
bool SencTreeModel::findBoundaryLayer()
{
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return false;
    }
    // A missing layer, or one of another kind, is asked for again at the next rebuild.
    m_boundaryLayer = dynamic_cast<ICellBoundaryLayer*>(sdkScene->getSceneLayer(kBoundaryLayerId));
    return true;
}

void SencTreeModel::resetModel(const std::vector<std::shared_ptr<IChartDataSet>>& datasets)
{
    beginResetModel();
    m_root.clear();
    for (const auto& dataset : datasets) {
        // A null cell marks this node as a dataset row. It joins the root before its cells are
        // read, so a dataset that is null or cannot list its cells still keeps a row, just without
        // children.
        auto* datasetNode = new TreeNode(dataset, nullptr);
        m_root.insertNode(datasetNode, -1);
        std::vector<std::shared_ptr<IChartCell>> cells;
        if (!dataset || !dataset->getCells({}, cells)) {
            continue;
        }
        if (m_boundaryLayer == nullptr && !findBoundaryLayer()) {
            break;
        }
        for (const auto& cell : cells) {
            if (!cell) {
                continue;
            }
            auto* cellNode = new TreeNode(dataset, cell);
            cellNode->setShowState(cell->isVisible() ? 0 : 1);
            // The layer may still be missing here although the scene exists; the cell then keeps
            // the frame state its node was created with.
            if (m_boundaryLayer != nullptr) {
                cellNode->setFrameState(m_boundaryLayer->isCellShown(cell) ? 0 : 1);
            }
            datasetNode->insertNode(cellNode, -1);
        }
        // Must follow the loop, since the dataset's show state is worked out from the cells
        // already inserted.
        processVisibilityDatasetNode(datasetNode);
    }
    endResetModel();
}

void SencTreeModel::processVisibilityDatasetNode(TreeNode* dataset)
{
    dataset->setShowState(aggregate(dataset, &TreeNode::showState));
    const QModelIndex row = getIndexByNode(dataset);
    emit dataChanged(row, row, {ShowRole});
}

// ---------------------------------------------------------------------------------------
// Show, frames, go to, delete

void SencTreeModel::setAllStates(const QModelIndex& datasetIndex, TreeNode* dataset, void (TreeNode::*set)(int),
                                 int state, int role)
{
    // Every child receives the same state, so the dataset can take it directly without aggregate.
    // Each row is announced separately, and only for the role that changed.
    for (int i = 0; i < dataset->count(); ++i) {
        (dataset->childNode(i)->*set)(state);
        const QModelIndex child = index(i, 0, datasetIndex);
        emit dataChanged(child, child, {role});
    }
    (dataset->*set)(state);
    emit dataChanged(datasetIndex, datasetIndex, {role});
}

// Common path of the show and frame switches: `apply` calls the engine, `set` and `get` choose the
// node state, and `role` names what views must read again. When `apply` answers false the tree is
// left as it was.
void SencTreeModel::applyCellState(const QModelIndex& index, bool visible, const CellsCall& apply,
                                   void (TreeNode::*set)(int), int (TreeNode::*get)() const, int role)
{
    TreeNode* node = nodeOf(index);
    if (node == nullptr || !node->datasetPtr()) {
        return;
    }
    // 0 stands for shown and 1 for hidden; 2, for a mix, arises only in aggregate for a dataset.
    const int state = visible ? 0 : 1;
    if (const std::shared_ptr<IChartCell> cell = node->cellPtr()) {
        if (!apply({cell})) {
            return;
        }
        (node->*set)(state);
        emit dataChanged(index, index, {role});
        // One changed cell can turn its dataset from uniform to mixed or back, so the parent is
        // worked out again. With two shown cells, hiding one gives the dataset 2, and hiding the
        // other gives 1.
        if (TreeNode* dataset = node->parentNode(); dataset != nullptr && dataset != &m_root) {
            (dataset->*set)(aggregate(dataset, get));
            const QModelIndex row = getIndexByNode(dataset);
            emit dataChanged(row, row, {role});
        }
        return;
    }
    // For a dataset row the engine gets all cells in a single call, read afresh from the dataset,
    // not collected from the child nodes.
    std::vector<std::shared_ptr<IChartCell>> cells;
    if (!node->datasetPtr()->getCells({}, cells)) {
        return;
    }
    if (!apply(cells)) {
        return;
    }
    setAllStates(index, node, set, state, role);
}

void SencTreeModel::setDatasetVisibility(const QModelIndex& index, bool visible)
{
    const std::shared_ptr<ISencManager> senc = velmora::ecs::appSencManager();
    if (!senc) {
        return;
    }
    // The lambda captures locals by reference, which holds because applyCellState calls it before
    // returning and does not keep it.
    applyCellState(
        index, visible,
        [&](const std::vector<std::shared_ptr<IChartCell>>& cells) {
            return visible ? senc->showCells(cells) : senc->hideCells(cells);
        },
        &TreeNode::setShowState, &TreeNode::showState, ShowRole);
}

void SencTreeModel::setDatasetFrameVisibility(const QModelIndex& index, bool visible)
{
    if (m_boundaryLayer == nullptr) {
        return;
    }
    applyCellState(
        index, visible,
        [&](const std::vector<std::shared_ptr<IChartCell>>& cells) {
            return visible ? m_boundaryLayer->showCells(cells) : m_boundaryLayer->hideCells(cells);
        },
        &TreeNode::setFrameState, &TreeNode::frameState, CoverRole);
}

// Centres the scene on the middle of the geodesic from the south-west to the north-east corner.
// Averaging longitudes would fail across the 180° meridian: 179 and -179 average to 0, on the far
// side of the globe.
void SencTreeModel::goToChart(const QModelIndex& index)
{
    const TreeNode* node = nodeOf(index);
    const std::shared_ptr<IChartCell> cell = node != nullptr ? node->cellPtr() : nullptr;
    if (!cell) {
        return;
    }
    double corner[4] = {0, 0, 0, 0};
    // The order fixes the meaning of `corner`: 0 and 1 are the south-west latitude and longitude,
    // 2 and 3 the north-east ones, as both geodesic calls below take them.
    const int ids[4] = {kSouthLatitude, kWestLongitude, kNorthLatitude, kEastLongitude};
    for (int i = 0; i < 4; ++i) {
        QVariant value;
        bool ok = false;
        corner[i] = cell->getAttribute(ids[i], value) ? value.toDouble(&ok) : 0.0;
        // `ok` starts as false on each pass, so a missing attribute and one that is not a number
        // both end the call, and a 0.0 filler is never used as a position.
        if (!ok) {
            return;
        }
    }
    const std::shared_ptr<ISdkManager> sdk = sdkManager();
    if (!sdk) {
        return;
    }
    ISDKScene* sdkScene = MainScene::sdkScene();
    if (sdkScene == nullptr) {
        return;
    }
    double distance = 0, azimuth = 0, reverse = 0;
    if (!sdk->inverseGeodesicB(corner[0], corner[1], corner[2], corner[3], distance, azimuth, reverse)) {
        return;
    }
    double latitude = 0, longitude = 0;
    // Starts again from the south-west corner and goes half the distance along the azimuth just
    // found.
    if (!sdk->directGeodesicB(corner[0], corner[1], azimuth, 0.5 * distance, latitude, longitude)) {
        return;
    }
    sdkScene->setSceneCenter(QGeoCoordinate(latitude, longitude));
}

void SencTreeModel::deleteDataset(const QModelIndex& index)
{
    TreeNode* node = nodeOf(index);
    if (node == nullptr || !node->datasetPtr()) {
        return;
    }
    // The name is copied before the deletion because the node may be gone by the time the signal
    // is sent.
    QString name;
    node->datasetPtr()->getName(name);
    const std::shared_ptr<ISencManager> senc = velmora::ecs::appSencManager();
    if (!senc) {
        return;
    }
    ChartInstallationResults results;
    // On a dataset row the cell pointer is null, so the engine is given the dataset alone; on a
    // cell row it gets both.
    if (senc->deleteCharts(node->datasetPtr(), node->cellPtr(), results)) {
        // The position and the parent's index are taken while the node is still in the tree. For a
        // dataset row the parent is the root, whose index is invalid, and removeNode reads that as
        // the top level.
        const int position = node->pos();
        removeNode(getIndexByNode(node->parentNode()), position);
    }
    // Sent after a refused deletion as well, so that the listener receives the engine's results in
    // either case.
    emit chartDeleted(name, results);
}

// ---------------------------------------------------------------------------------------
// Invokables

QStringList SencTreeModel::datasetNames() const
{
    QStringList names;
    for (int i = 0; i < m_root.count(); ++i) {
        const std::shared_ptr<IChartDataSet> dataset = m_root.childNode(i)->datasetPtr();
        QString name;
        // Preinstalled datasets are left out, as are those whose name cannot be read. The name
        // must be fetched before lockedToModify looks at it, so the order of the tests matters.
        if (dataset && dataset->getName(name) && !lockedToModify(name)) {
            names << name;
        }
    }
    return names;
}

bool SencTreeModel::lockedToModify(const QString& dbName) const
{
    // The whole name must match, including case: a dataset that differs from a preinstalled one
    // only in capitals is not locked.
    return App::getPreinstalledDatasets().contains(dbName, Qt::CaseSensitive);
}

// A cell row is judged by the dataset it belongs to, because its node carries that dataset's
// pointer.
bool SencTreeModel::availableToModify(const QModelIndex& index) const
{
    const TreeNode* node = nodeOf(index);
    const std::shared_ptr<IChartDataSet> dataset = node != nullptr ? node->datasetPtr() : nullptr;
    QString name;
    return dataset && dataset->getName(name) && !lockedToModify(name);
}

QString SencTreeModel::getNameByIndex(const QModelIndex& index) const
{
    const TreeNode* node = nodeOf(index);
    if (node == nullptr) {
        return QString();
    }
    QString name;
    if (const std::shared_ptr<IChartCell> cell = node->cellPtr()) {
        cell->getName(name);
    } else if (const std::shared_ptr<IChartDataSet> dataset = node->datasetPtr()) {
        dataset->getName(name);
    }
    return name;
}

TreeNode* SencTreeModel::getNodeByIndex(const QModelIndex& index) const { return nodeOf(index); }

// Climbs from the node to the root noting positions, then walks back down through index(). The
// third cell of the second dataset notes 2, 1 and resolves row 1 first, then row 2 below it. Null
// and the root give an invalid index.
QModelIndex SencTreeModel::getIndexByNode(TreeNode* node) const
{
    std::vector<int> positions;
    for (const TreeNode* n = node; n != nullptr && n != &m_root; n = n->parentNode()) {
        positions.push_back(n->pos());
    }
    QModelIndex current;
    for (auto it = positions.rbegin(); it != positions.rend(); ++it) {
        current = index(*it, 0, current);
    }
    return current;
}

// True for dataset rows only, as cell nodes have a dataset node as their parent.
bool SencTreeModel::rootIsParent(const QModelIndex& index) const
{
    const TreeNode* node = nodeOf(index);
    return node != nullptr && node->parentNode() == &m_root;
}

bool SencTreeModel::insertNode(TreeNode* child, const QModelIndex& parent, int pos)
{
    TreeNode* parentNode = parent.isValid() ? nodeOf(parent) : &m_root;
    // A negative position appends, any other must name an existing row. With three children, -1
    // announces row 3 while 3 itself is refused; an empty parent accepts only a negative one.
    // After a refusal the child has not entered the tree and remains with the caller.
    if (child == nullptr || parentNode == nullptr || pos >= parentNode->count()) {
        return false;
    }
    const int row = pos < 0 ? parentNode->count() : pos;
    // Views must be told the final row before the node list changes, so the append position is
    // worked out beforehand as the current count.
    beginInsertRows(parent, row, row);
    parentNode->insertNode(child, pos);
    endInsertRows();
    return true;
}

bool SencTreeModel::removeNode(const QModelIndex& parent, int pos)
{
    TreeNode* parentNode = parent.isValid() ? nodeOf(parent) : &m_root;
    // Only a row that exists is announced and removed.
    if (parentNode == nullptr || pos < 0 || pos >= parentNode->count()) {
        return false;
    }
    beginRemoveRows(parent, pos, pos);
    parentNode->removeNode(pos);
    endRemoveRows();
    return true;
}

TreeNode* SencTreeModel::getNodeByRow(int row) const { return m_root.childNode(row); }
