#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>

#include <memory>
#include <vector>

class IChartCell;
class IScene;

namespace velmora::ecs::gui {

// The installed chart cells under the main chart window, to which a new manual update can be
// attached; the chart can be centred on one of them. GUI thread only.
class ManualUpdatesDatasetTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles { DatasetRole = Qt::UserRole + 1, CompileScaleRole };

    explicit ManualUpdatesDatasetTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The geographic area the scene item shows: its top-right and bottom-left corners.
    bool createRectangleGeometry(IScene* scene, QGeoCoordinate& topRight, QGeoCoordinate& bottomLeft) const;

public slots:
    void refreshTable();
    void selectDataset(int row);
    void locateSceneToCell(int row);

private:
    std::vector<std::shared_ptr<IChartCell>> m_cells;
};

} // namespace velmora::ecs::gui
