/*
 * Builds the chart objects that layers return for picking, from an identity, a group and code
 * pair, attributes and points.
 */
#include "LayerObjects.h"

#include <QVariantList>

namespace platform {

std::shared_ptr<ChartObjectStandIn> layerObject(uint64_t identity, int group, int code,
                                                std::map<int, QVariant> attributes,
                                                std::vector<QGeoCoordinate> points, ChartObjectStandIn::Geometry geometry)
{
    ChartObjectStandIn::Data data;
    data.identity = identity;
    data.group = group;
    data.code = code;
    data.geometry = geometry;
    // The points become the single ring of the object, even when there is just one point.
    data.rings = {std::move(points)};
    data.attributes = std::move(attributes);
    return std::make_shared<ChartObjectStandIn>(std::move(data));
}

// rowList(5) gives a list with the one element 5.
QVariant rowList(qlonglong first) { return QVariantList{first}; }

} // namespace platform
