#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>

#include <memory>

#include "routes/RouteRecords.h"

class IRouteBuilder;

namespace velmora::ecs::gui {

// The event marks of one waypoint of the route being edited.
class RoutesEventModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int waypointIndex READ waypointIndex WRITE setWaypointIndex NOTIFY waypointIndexChanged)
public:
    explicit RoutesEventModel(QObject* parent = nullptr);
    ~RoutesEventModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRoute(std::shared_ptr<IRouteBuilder> routeBuilder, std::shared_ptr<Route> route);
    int waypointIndex() const { return m_waypointIndex; }
    void setWaypointIndex(int index);
    bool createEventPoint(const QGeoCoordinate& position);
    bool deleteEventPoint(unsigned long id);
    bool setEventPointPosition(unsigned long id, const QGeoCoordinate& position);
    bool setSelectedEventPoint(unsigned long id);

signals:
    void waypointIndexChanged();
    void selectPoint(int index);

private:
    std::shared_ptr<IRouteBuilder> m_routeBuilder;
    std::shared_ptr<Route> m_route;
    int m_waypointIndex = -1;
};

} // namespace velmora::ecs::gui
