#include "GUI/Senc/SencUpdateListModel.h"

#include <QDateTime>

#include <new>

#include "app/SencManagerLookup.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/MainScene.h"
#include "GUI/Senc/DatasetUpdateRecordsModel.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"
#include "sdk/layers/ICellBoundaryLayer.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kCellBoundaryLayer = 10;

ICellBoundaryLayer* cellBoundaryLayer()
{
    ISDKScene* scene = SencUpdateListModel::mainSdkScene();
    if (scene == nullptr) {
        return nullptr;
    }
    auto* layer = dynamic_cast<ICellBoundaryLayer*>(scene->getSceneLayer(kCellBoundaryLayer));
    if (layer == nullptr) {
        ECS_LOG(ERROR) << "layer is nullptr";
    }
    return layer;
}

int64_t nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

} // namespace

SencUpdateListModel::SencUpdateListModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_updateRecordsModel = new (std::nothrow) DatasetUpdateRecordsModel(parent);
}

ISDKScene* SencUpdateListModel::mainSdkScene()
{
    return MainScene::sdkScene();
}

int SencUpdateListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_updates.size());
}

int SencUpdateListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 7; }

QHash<int, QByteArray> SencUpdateListModel::roleNames() const
{
    return {{UpdateRole, "updateRole"},     {EditionRole, "editionRole"},   {LastUpdateRole, "lastUpdateRole"},
            {InfoRole, "infoRole"},         {CanceledRole, "canceledRole"}, {RejectRole, "rejectRole"},
            {CoverRole, "coverRole"}};
}

QVariant SencUpdateListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const DatasetUpdateInfo& update = m_updates[static_cast<size_t>(index.row())];
    switch (role) {
    case UpdateRole:
        return QString::number(update.updateNumber);
    case EditionRole:
        return QString::number(update.edition);
    case LastUpdateRole:
        return QDateTime::fromMSecsSinceEpoch(update.updateDate).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    case InfoRole:
        return QString::fromStdWString(update.info);
    case CanceledRole:
        return update.canceled;
    case RejectRole:
        return update.rejected;
    case CoverRole: {
        bool visible = false;
        isCellFrameVisible(visible);
        return visible;
    }
    default:
        return {};
    }
}

void SencUpdateListModel::prepareDatasetUpdateHistory(const std::shared_ptr<IChartCell>& cell)
{
    m_cell = cell;
    if (!m_cell) {
        ECS_LOG(ERROR) << "cell is nullptr";
        return;
    }
    beginResetModel();
    if (!m_cell->getUpdateHistory(0, nowMs(), m_updates)) {
        ECS_LOG(ERROR) << "failed to get update info";
    }
    endResetModel();
}

QString SencUpdateListModel::cellName() const
{
    QString name;
    if (m_cell) {
        m_cell->getName(name);
    }
    return name;
}

quint64 SencUpdateListModel::cellIssueDate() const
{
    if (!m_cell) {
        return 0;
    }
    QVariant value;
    if (!m_cell->getAttribute(9, value)) {
        return 0;
    }
    return static_cast<quint64>(value.toLongLong());
}

void SencUpdateListModel::showUpdate(unsigned row)
{
    if (m_updateRecordsModel == nullptr || row >= m_updates.size()) {
        return;
    }
    m_updateRecordsModel->setRecords(m_cell, {m_updates[row]});
}

void SencUpdateListModel::centreByCell()
{
    if (!m_cell) {
        return;
    }
    double corners[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        QVariant value;
        bool ok = false;
        if (!m_cell->getAttribute(41 + i, value)) {
            return;
        }
        corners[i] = value.toDouble(&ok);
        if (!ok) {
            return;
        }
    }
    App* app = App::GetInstance();
    const std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (!sdk) {
        return;
    }
    ISDKScene* scene = mainSdkScene();
    if (scene == nullptr) {
        return;
    }
    double distance = 0;
    double azimuth = 0;
    double reverse = 0;
    if (!sdk->inverseGeodesicB(corners[0], corners[1], corners[2], corners[3], distance, azimuth, reverse)) {
        return;
    }
    double lat = 0;
    double lon = 0;
    if (!sdk->directGeodesicB(corners[0], corners[1], azimuth, distance / 2.0, lat, lon)) {
        return;
    }
    scene->setSceneCenter(QGeoCoordinate(lat, lon));
}

void SencUpdateListModel::changeDatasetCover(bool visible)
{
    if (ICellBoundaryLayer* layer = cellBoundaryLayer()) {
        if (visible) {
            layer->showCells({m_cell});
        } else {
            layer->hideCells({m_cell});
        }
    }
    // The page shows the frame button on the first row only; without rows there is no index
    // to announce.
    if (rowCount() > 0) {
        const QModelIndex first = index(0, 0);
        emit dataChanged(first, first, {CoverRole});
    }
}

void SencUpdateListModel::isCellFrameVisible(bool& visible) const
{
    if (ICellBoundaryLayer* layer = cellBoundaryLayer()) {
        visible = layer->isCellShown(m_cell);
    }
}

bool SencUpdateListModel::reject(int row)
{
    if (!m_cell || row < 0 || static_cast<size_t>(row) >= m_updates.size()) {
        return false;
    }
    const std::shared_ptr<ISencManager> senc = appSencManager();
    if (!senc) {
        return false;
    }
    if (!senc->rejectUpdate(m_cell, m_updates[static_cast<size_t>(row)])) {
        ECS_LOG(ERROR) << "failed to reject update";
        return false;
    }
    // The chart engine came through App, so App is there.
    App* app = App::GetInstance();
    GuiBase* gui = app->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
    } else if (gui->m_sencWidgetModel == nullptr) {
        ECS_LOG(ERROR) << "senc widget model is nullptr";
    } else {
        gui->m_sencWidgetModel->loadDatasets();
    }
    if (!app->getLogBook()) {
        ECS_LOG(ERROR) << "logbook is nullptr";
        return true;
    }
    QString datasetName;
    if (!m_cell->getDatasetName(datasetName)) {
        ECS_LOG(ERROR) << "failed to get dataset name";
        return true;
    }
    QString name;
    if (!m_cell->getName(name)) {
        ECS_LOG(ERROR) << "failed to get cell name";
        return true;
    }
    QStringList lines;
    for (size_t i = static_cast<size_t>(row); i < m_updates.size(); ++i) {
        lines << tr("Dataset %1 Cell %2 Update %3 rejected")
                     .arg(datasetName, name, QString::number(m_updates[i].updateNumber));
    }
    SencWidgetModel::writeInstallationResultToLogbook(SencWidgetModel::RejectUpdate, lines);
    return true;
}

void SencUpdateListModel::close()
{
    beginResetModel();
    m_updates.clear();
    endResetModel();
    changeDatasetCover(false);
    m_cell.reset();
}

} // namespace velmora::ecs::gui
