/*
 * Lists the chart cells found under the main scene as table rows and lets a caller pick one or
 * centre the chart on it. refreshTable turns the scene's size into two geographic corners, asks
 * the update manager for the cells between them and drops the preinstalled ones. The rows are a
 * snapshot: moving the chart does not change them until refreshTable runs again. selectDataset and
 * locateSceneToCell take row numbers in that snapshot, so a row number kept from before a refresh
 * may point to another cell.
 */
#include "GUI/ManualUpdates/Add/ManualUpdatesDatasetsTableModel.h"

#include <QQuickItem>

#include <algorithm>

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kCellCompilationScale = 33;
constexpr int kCellTableWindowToGeo = 4;

// Looks the editor up anew at each call and may return null, so callers test the result before
// use.
ManualUpdatesObjectEditorModel* cellTableObjectEditor()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr || gui->m_manualUpdates == nullptr) {
        return nullptr;
    }
    return gui->m_manualUpdates->getManualUpdatesObjectEditorModel();
}

} // namespace

ManualUpdatesDatasetTableModel::ManualUpdatesDatasetTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ManualUpdatesDatasetTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a question about the children of a row; the table is flat, so the
    // answer is zero.
    return parent.isValid() ? 0 : static_cast<int>(m_cells.size());
}

int ManualUpdatesDatasetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

// The index's column is not looked at: the role alone picks the value, so the cells of one row
// answer alike. An unknown role, a null cell or a failed read gives an invalid QVariant.
QVariant ManualUpdatesDatasetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const std::shared_ptr<IChartCell>& cell = m_cells[static_cast<size_t>(index.row())];
    if (cell == nullptr) {
        return {};
    }
    if (role == DatasetRole) {
        QString name;
        return cell->getName(name) ? QVariant(name) : QVariant();
    }
    if (role == CompileScaleRole) {
        QVariant value;
        if (!cell->getAttribute(kCellCompilationScale, value)) {
            return {};
        }
        bool ok = false;
        const unsigned scale = value.toUInt(&ok);
        // A value that does not convert to an unsigned number is shown as 0: 50000 gives "1:
        // 50000", a text such as "abc" gives "1: 0".
        return QStringLiteral("1: ") + QString::number(ok ? scale : 0u);
    }
    return {};
}

QHash<int, QByteArray> ManualUpdatesDatasetTableModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{DatasetRole, "DatasetRole"}, {CompileScaleRole, "CompileScaleRole"}};
    return names;
}

// Returns false with both outputs untouched if either conversion fails, because they are written
// only at the end.
bool ManualUpdatesDatasetTableModel::createRectangleGeometry(IScene* scene, QGeoCoordinate& topRight,
                                                             QGeoCoordinate& bottomLeft) const
{
    if (scene == nullptr) {
        return false;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return false;
    }
    // The size comes from the Qt Quick side of the scene object. If the cast fails, width and
    // height are 0 and both corners are converted from window point (0, 0).
    auto* item = dynamic_cast<QQuickItem*>(scene);
    const int height = item != nullptr ? static_cast<int>(item->height()) : 0;
    const int width = item != nullptr ? static_cast<int>(item->width()) : 0;
    QPointF bottomLeftGeo;
    // Window y grows downwards, so the bottom edge is at y = height. For an 800 by 600 item the
    // bottom-left corner is (0, 600) and the top-right one is (800, 0).
    if (!sdkScene->convertCoordinate(kCellTableWindowToGeo, QPointF(0, height), bottomLeftGeo)) {
        return false;
    }
    QPointF topRightGeo;
    if (!sdkScene->convertCoordinate(kCellTableWindowToGeo, QPointF(width, 0), topRightGeo)) {
        return false;
    }
    // The converted point holds longitude in x and latitude in y, while QGeoCoordinate takes
    // latitude first, hence the swap.
    topRight = QGeoCoordinate(topRightGeo.y(), topRightGeo.x());
    bottomLeft = QGeoCoordinate(bottomLeftGeo.y(), bottomLeftGeo.x());
    return true;
}

// The manager, scene and corners are obtained before the model reset begins, so a failure on the
// way there leaves the previous rows and the editor's selection as they were.
void ManualUpdatesDatasetTableModel::refreshTable()
{
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    std::shared_ptr<IManualUpdateManager> manager = sdk != nullptr ? sdk->getManualUpdateManager() : nullptr;
    if (manager == nullptr) {
        return;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "Gui  nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene nullptr";
        return;
    }
    QGeoCoordinate topRight;
    QGeoCoordinate bottomLeft;
    if (!createRectangleGeometry(scene, topRight, bottomLeft)) {
        ECS_LOG(ERROR) << "failed to create geometry";
        return;
    }
    beginResetModel();
    m_cells.clear();
    manager->getCellsInArea(topRight, bottomLeft, m_cells);
    const QStringList& preinstalled = App::getPreinstalledDatasets();
    // Null cells and cells whose name cannot be read stay in the list, as the test matches only a
    // name found among the preinstalled ones. data() therefore has to cope with null entries.
    m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(),
                                 [&preinstalled](const std::shared_ptr<IChartCell>& cell) {
                                     QString name;
                                     return cell != nullptr && cell->getName(name) &&
                                            preinstalled.contains(name, Qt::CaseSensitive);
                                 }),
                  m_cells.end());
    endResetModel();
    if (ManualUpdatesObjectEditorModel* editor = cellTableObjectEditor()) {
        // The dataset chosen earlier may have no row after the refresh, so the editor is given an
        // empty one.
        editor->setSelectedDataset({});
    }
}

void ManualUpdatesDatasetTableModel::selectDataset(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    if (ManualUpdatesObjectEditorModel* editor = cellTableObjectEditor()) {
        editor->setSelectedDataset(m_cells[static_cast<size_t>(row)]);
    }
}

// Centres the main scene on the midpoint of the line between the cell's two corner points. Any
// missing attribute, service or failed calculation leaves the view where it is.
void ManualUpdatesDatasetTableModel::locateSceneToCell(int row)
{
    if (row < 0 || row >= rowCount() || m_cells[static_cast<size_t>(row)] == nullptr) {
        return;
    }
    const std::shared_ptr<IChartCell>& cell = m_cells[static_cast<size_t>(row)];
    QVariant lat1, lon1, lat2, lon2;
    if (!cell->getAttribute(41, lat1) || !cell->getAttribute(42, lon1) || !cell->getAttribute(43, lat2) ||
        !cell->getAttribute(44, lon2)) {
        return;
    }
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (sdk == nullptr) {
        return;
    }
    double distance = 0.0;
    double azimuth = 0.0;
    double reverseAzimuth = 0.0;
    if (!sdk->inverseGeodesicB(lat1.toDouble(), lon1.toDouble(), lat2.toDouble(), lon2.toDouble(), distance, azimuth,
                               reverseAzimuth)) {
        return;
    }
    double centreLat = 0.0;
    double centreLon = 0.0;
    // Half the distance is walked from the first corner along the azimuth found above. Averaging
    // the coordinates would fail across the 180 degree meridian: longitudes 170 and -170 average
    // to 0, while the walk from one to the other passes its middle at 180.
    if (!sdk->directGeodesicB(lat1.toDouble(), lon1.toDouble(), azimuth, distance / 2.0, centreLat, centreLon)) {
        return;
    }
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdk scene is nullptr";
        return;
    }
    sdkScene->setSceneCenter(QGeoCoordinate(centreLat, centreLon));
}

} // namespace velmora::ecs::gui
