#pragma once

#include <QAbstractTableModel>

#include <memory>

#include "routes/RouteRecords.h"

namespace velmora::ecs::gui {

// What the safety check found near one waypoint of the route being edited.
class RouteHazardsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit RouteHazardsModel(QObject* parent = nullptr);
    ~RouteHazardsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setWaypointCheckResults(std::shared_ptr<WaypointCheckResult> result);
    Q_INVOKABLE void centerMapToHazard(int index);
};

} // namespace velmora::ecs::gui
