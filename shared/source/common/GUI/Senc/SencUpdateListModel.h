#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "sdk/ChartDataRecords.h"

class IChartCell;
class ISDKScene;

namespace velmora::ecs::gui {

class DatasetUpdateRecordsModel;

// The updates the chart engine has applied to one installed cell, one row each, with the
// cell's own actions: frame it, centre the chart on it, reject an update and all later ones.
class SencUpdateListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Roles {
        UpdateRole = Qt::UserRole + 1,
        EditionRole,
        LastUpdateRole,
        InfoRole,
        CanceledRole,
        RejectRole,
        CoverRole,
    };

    explicit SencUpdateListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void prepareDatasetUpdateHistory(const std::shared_ptr<IChartCell>& cell);
    Q_INVOKABLE QString cellName() const;
    Q_INVOKABLE quint64 cellIssueDate() const;
    Q_INVOKABLE void showUpdate(unsigned row);
    Q_INVOKABLE void centreByCell();
    Q_INVOKABLE void changeDatasetCover(bool visible);
    Q_INVOKABLE bool reject(int row);
    Q_INVOKABLE void close();

    void isCellFrameVisible(bool& visible) const;
    DatasetUpdateRecordsModel* getUpdateRecordsModel() const { return m_updateRecordsModel; }
    const std::vector<DatasetUpdateInfo>& updates() const { return m_updates; }

    // The chart-engine scene of the main chart of window 0; logs the missing link and answers
    // null.
    static ISDKScene* mainSdkScene();

private:
    DatasetUpdateRecordsModel* m_updateRecordsModel = nullptr;
    std::vector<DatasetUpdateInfo> m_updates;
    std::shared_ptr<IChartCell> m_cell;
};

} // namespace velmora::ecs::gui
