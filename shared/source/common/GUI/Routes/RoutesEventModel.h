#pragma once

#include <QAbstractTableModel>
#include <QGeoCoordinate>
#include <QHash>
#include <QVector>

#include <memory>
#include <vector>

#include "routes/RouteRecords.h"

class IRouteBuilder;
class ISDKScene;

namespace velmora::ecs::gui {

// The event marks of one waypoint of the route being edited. The marks live in the editor's
// working copy; the engine's route builder is told of every mark added, moved or deleted on
// the chart, so that its drawing follows. GUI thread only.
class RoutesEventModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int waypointIndex READ waypointIndex WRITE setWaypointIndex NOTIFY waypointIndexChanged)
public:
    enum Roles {
        latRole = Qt::UserRole + 1,
        lonRole,
        descriptionRole,
        distAlarmRole,
        timeAlarmRole,
    };
    Q_ENUM(Roles)

    explicit RoutesEventModel(QObject* parent = nullptr);
    ~RoutesEventModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Both null at the end of editing; no notification (the page is not shown then).
    void setRoute(std::shared_ptr<IRouteBuilder> routeBuilder, std::shared_ptr<Route> route);
    int waypointIndex() const { return m_waypointIndex; }
    // -1 ends event-mark editing.
    void setWaypointIndex(int index);
    bool createEventPoint(const QGeoCoordinate& position);
    bool deleteEventPoint(unsigned long id);
    bool setEventPointPosition(unsigned long id, const QGeoCoordinate& position);
    bool setSelectedEventPoint(unsigned long id);

    // Changes one field of a mark in the working copy only: the chart shows the mark where it
    // was until it is moved there.
    Q_INVOKABLE void setRouteEventData(int index, QString role, QVariant data);
    Q_INVOKABLE void btnCreatePointClicked();
    Q_INVOKABLE void btnDeletePointsClicked(QVector<int> indexes);
    Q_INVOKABLE void centerOnRouteEvent(int index);

signals:
    void waypointIndexChanged();
    void selectPoint(int index);
    // A mark was added, deleted or changed in the working copy and is not stored yet; the
    // route editor stores the copy, so that an edit interrupted by a crash keeps it.
    void marksEdited();

private:
    // The shown waypoint's marks; null without a route or with the index outside the waypoints.
    std::vector<RouteEventMark>* marks() const;
    // -1 when no mark of the shown waypoint has the id.
    int rowOf(uint64_t id) const;
    static ISDKScene* mainSdkScene();
    // Deletes the mark at a row of the shown waypoint, on the chart too.
    void removeRow(int row);

    std::shared_ptr<IRouteBuilder> m_routeBuilder;
    std::shared_ptr<Route> m_route;
    int m_waypointIndex = -1;
};

} // namespace velmora::ecs::gui
