#include "GUI/Routes/RouteHazardsModel.h"

namespace velmora::ecs::gui {

RouteHazardsModel::RouteHazardsModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

RouteHazardsModel::~RouteHazardsModel() = default;

int RouteHazardsModel::rowCount(const QModelIndex&) const { return 0; }
int RouteHazardsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 6; }
QVariant RouteHazardsModel::data(const QModelIndex&, int) const { return {}; }
void RouteHazardsModel::setWaypointCheckResults(std::shared_ptr<WaypointCheckResult>) {}
void RouteHazardsModel::centerMapToHazard(int) {}

} // namespace velmora::ecs::gui
