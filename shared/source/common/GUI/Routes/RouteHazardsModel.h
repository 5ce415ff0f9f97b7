#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>
#include <QHash>
#include <QString>

#include <memory>
#include <vector>

#include "routes/RouteRecords.h"

namespace velmora::ecs::gui {

// One line of the hazard list: a described chart object with the points of its geometry, or
// a fault of the check without positions.
struct RouteHazardRow {
    QString text;
    std::vector<QGeoCoordinate> positions;
};

// What the safety check found near one waypoint of the route being edited. GUI thread only.
class RouteHazardsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Roles {
        nameRole = Qt::UserRole + 1,
        coordRole,
    };
    Q_ENUM(Roles)

    explicit RouteHazardsModel(QObject* parent = nullptr);
    ~RouteHazardsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Six, although the page shows two: it reads roles only.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Replaces every row; a null result leaves the table empty.
    void setWaypointCheckResults(std::shared_ptr<WaypointCheckResult> result);
    Q_INVOKABLE void centerMapToHazard(int index);

private:
    void appendHazards(const WaypointCheckResult& result);

    std::vector<RouteHazardRow> m_rows;
};

} // namespace velmora::ecs::gui
