/*
 * Declares a table model that keeps a cell, its updates and their flattened records together, so
 * that the pages can read rows by role while the slots act on the chart for the same cell.
 */
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "sdk/ChartDataRecords.h"

class IChartCell;

namespace velmora::ecs::gui {

// The chart objects one update of a cell changed, one row each; shows the update on the main
// chart and centres the chart on an object.
class DatasetUpdateRecordsModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(bool isHighlighted READ isHighlighted WRITE setIsHighlighted NOTIFY isHighlightedChanged)

public:
    // The values run from 257 to 260, above the range Qt reserves for itself; roleNames gives the
    // names by which QML reads them.
    enum Roles {
        ObjectNameRole = Qt::UserRole + 1,
        UpdateNumberRole,
        UpdateIssueDateRole,
        OperationRole,
    };

    explicit DatasetUpdateRecordsModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRecords(const std::shared_ptr<IChartCell>& cell, const std::vector<DatasetUpdateInfo>& updates);
    bool isHighlighted() const { return m_highlighted; }
    void setIsHighlighted(bool highlighted);
    const std::vector<DatasetUpdateInfo>& updates() const { return m_updates; }
    QString operationText(const std::string& code) const;

public slots:
    void centre(int row);
    void btnShowClicked();
    void close();

signals:
    void isHighlightedChanged();

private:
    std::shared_ptr<IChartCell> m_cell;
    // Kept in the caller's order, because the first and last entries bound the range of updates
    // shown on the chart.
    std::vector<DatasetUpdateInfo> m_updates;
    // The records of all m_updates joined, where the index is the row number; change it only
    // inside a model reset.
    std::vector<UpdateRecordInfo> m_records;
    QHash<QString, QString> m_operationNames;
    bool m_highlighted = false;
};

} // namespace velmora::ecs::gui
