#pragma once

#include <QObject>

#include <memory>
#include <vector>

#include "Voyage/WaypointSchedule.h"
#include "routes/RouteRecords.h"

namespace velmora::ecs::gui {

// The route editor: the working copy of the route being planned, its waypoint table and
// its calculated schedule.
class RoutesEditModel : public QObject {
    Q_OBJECT
public:
    explicit RoutesEditModel(QObject* parent = nullptr);
    ~RoutesEditModel() override;

    // The working copy itself (not a copy); null outside editing.
    std::shared_ptr<Route> editableRoute() const { return m_editRoute; }
    // The schedule list itself; entry n belongs to waypoint n.
    const std::vector<WaypointSchedule>* routeWaypointSchedule() const { return &m_schedule; }

private:
    std::shared_ptr<Route> m_editRoute;
    std::vector<WaypointSchedule> m_schedule;
};

} // namespace velmora::ecs::gui
