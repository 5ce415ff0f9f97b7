#include "GUI/Routes/RoutesEventModel.h"

#include "sdk/IRouteBuilder.h"

namespace velmora::ecs::gui {

RoutesEventModel::RoutesEventModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RoutesEventModel::~RoutesEventModel() = default;

int RoutesEventModel::rowCount(const QModelIndex&) const { return 0; }
int RoutesEventModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }
QVariant RoutesEventModel::data(const QModelIndex&, int) const { return {}; }

void RoutesEventModel::setRoute(std::shared_ptr<IRouteBuilder> routeBuilder, std::shared_ptr<Route> route)
{
    m_routeBuilder = std::move(routeBuilder);
    m_route = std::move(route);
}

void RoutesEventModel::setWaypointIndex(int index)
{
    if (index == m_waypointIndex) {
        return;
    }
    m_waypointIndex = index;
    emit waypointIndexChanged();
}

bool RoutesEventModel::createEventPoint(const QGeoCoordinate&) { return false; }
bool RoutesEventModel::deleteEventPoint(unsigned long) { return false; }
bool RoutesEventModel::setEventPointPosition(unsigned long, const QGeoCoordinate&) { return false; }
bool RoutesEventModel::setSelectedEventPoint(unsigned long) { return false; }

} // namespace velmora::ecs::gui
