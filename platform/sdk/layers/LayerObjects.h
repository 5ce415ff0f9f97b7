#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

#include "../chart/ChartObjectStandIn.h"

namespace platform {

// A pickable object of one of the module's layers (no S-57 class).
std::shared_ptr<ChartObjectStandIn> layerObject(uint64_t identity, int group, int code,
                                                std::map<int, QVariant> attributes,
                                                std::vector<QGeoCoordinate> points,
                                                ChartObjectStandIn::Geometry geometry = ChartObjectStandIn::Point);

// A list attribute whose first element is `first` (the row or index attributes of layers).
QVariant rowList(qlonglong first);

} // namespace platform
