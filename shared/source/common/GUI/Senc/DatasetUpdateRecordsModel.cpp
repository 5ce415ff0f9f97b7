/*
 * Turns the change records of a chart cell's updates into a flat table and switches the display of
 * those updates on the main chart on and off. setRecords takes the cell with its updates and
 * rebuilds the rows, which data and centre then read by row number. btnShowClicked swaps the
 * cell's normal display for its updates and back, with the highlight flag telling which way to go.
 * close brings the normal display back and empties the model.
 */
#include "GUI/Senc/DatasetUpdateRecordsModel.h"

#include <QDateTime>

#include "app/SencManagerLookup.h"
#include "GUI/Senc/SencUpdateListModel.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/ISencManager.h"

namespace velmora::ecs::gui {

namespace {
const char* const kUpdateShownScene = "main";
}

DatasetUpdateRecordsModel::DatasetUpdateRecordsModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_operationNames.insert(QStringLiteral("NOP"), tr("Without changes"));
    m_operationNames.insert(QStringLiteral("INSERT"), tr("Installed"));
    m_operationNames.insert(QStringLiteral("DELETE"), tr("Deleted"));
    m_operationNames.insert(QStringLiteral("MODIFY"), tr("Modified"));
    m_operationNames.insert(QStringLiteral("MOVE"), tr("Moved"));
}

int DatasetUpdateRecordsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_records.size());
}

int DatasetUpdateRecordsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }

QHash<int, QByteArray> DatasetUpdateRecordsModel::roleNames() const
{
    return {{ObjectNameRole, "objectNameRole"},
            {UpdateNumberRole, "updateNumberRole"},
            {UpdateIssueDateRole, "updateIssueDateRole"},
            {OperationRole, "operationRole"}};
}

// The lookup is case-sensitive: "INSERT" gives the installed text, while "insert" or an empty code
// gives the unknown-operation text.
QString DatasetUpdateRecordsModel::operationText(const std::string& code) const
{
    const auto it = m_operationNames.constFind(QString::fromStdString(code));
    return it != m_operationNames.constEnd() ? it.value() : tr("Unknown operation");
}

// The column plays no part: a row gives the same value for a role in each of its columns, and
// roles outside roleNames, the display role included, give an empty value.
QVariant DatasetUpdateRecordsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const UpdateRecordInfo& record = m_records[static_cast<size_t>(index.row())];
    switch (role) {
    case ObjectNameRole:
        return QString::fromStdWString(record.objectName);
    case UpdateNumberRole:
        return QString::number(record.updateNumber);
    case UpdateIssueDateRole:
        // The issue date is in milliseconds since the epoch and is shown as a local day, so
        // 1700000000000 reads 14.11.2023 in UTC but 15.11.2023 two hours further east.
        return QDateTime::fromMSecsSinceEpoch(record.issueDate).toLocalTime().toString(QStringLiteral("dd.MM.yyyy"));
    case OperationRole:
        return operationText(record.operation);
    default:
        return {};
    }
}

void DatasetUpdateRecordsModel::setRecords(const std::shared_ptr<IChartCell>& cell,
                                           const std::vector<DatasetUpdateInfo>& updates)
{
    beginResetModel();
    m_cell = cell;
    m_updates = updates;
    m_records.clear();
    // Rows follow the order of the updates: with three records in the first update and two in the
    // second, rows 0 to 2 belong to the first and rows 3 and 4 to the second.
    for (const DatasetUpdateInfo& update : m_updates) {
        m_records.insert(m_records.end(), update.records.begin(), update.records.end());
    }
    endResetModel();
}

void DatasetUpdateRecordsModel::setIsHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted) {
        return;
    }
    m_highlighted = highlighted;
    emit isHighlightedChanged();
}

void DatasetUpdateRecordsModel::centre(int row)
{
    if (row < 0 || row >= rowCount()) {
        return;
    }
    const UpdateRecordInfo& record = m_records[static_cast<size_t>(row)];
    // front() needs at least one position; a record without any leaves the chart where it is. Of
    // several positions the first is used.
    if (record.positions.empty()) {
        return;
    }
    if (ISDKScene* scene = SencUpdateListModel::mainSdkScene()) {
        scene->setSceneCenter(record.positions.front());
    }
}

void DatasetUpdateRecordsModel::btnShowClicked()
{
    const std::shared_ptr<ISencManager> senc = appSencManager();
    if (!senc) {
        return;
    }
    if (!m_highlighted) {
        // Nothing to show before an update has been chosen.
        if (m_updates.empty()) {
            ECS_LOG(ERROR) << "no update to show";
            return;
        }
        // The range runs from the first update's number to the last one's, in the order setRecords
        // received them, so updates 3, 4 and 5 ask for 3 to 5. The cell is hidden and the flag set
        // after this succeeds; a failure leaves the chart and the button as they were.
        if (!senc->showCellUpdate(kUpdateShownScene, m_cell, m_updates.front().updateNumber, m_updates.back().updateNumber)) {
            ECS_LOG(ERROR) << "failed to show cell update";
            return;
        }
        senc->hideCells({m_cell});
        setIsHighlighted(true);
        return;
    }
    if (!senc->hideCellUpdate(kUpdateShownScene, m_cell)) {
        ECS_LOG(ERROR) << "failed to hide cell update";
        return;
    }
    setIsHighlighted(false);
    senc->showCells({m_cell});
}

void DatasetUpdateRecordsModel::close()
{
    const std::shared_ptr<ISencManager> senc = appSencManager();
    if (!senc) {
        return;
    }
    // Whether or not the update is shown, the cell's own display comes back.
    senc->hideCellUpdate(kUpdateShownScene, m_cell);
    // Both chart calls need m_cell, so they come before the reset below that drops it.
    senc->showCells({m_cell});
    beginResetModel();
    m_cell.reset();
    m_updates.clear();
    m_records.clear();
    endResetModel();
    setIsHighlighted(false);
}

} // namespace velmora::ecs::gui
