#pragma once

#include <QGeoCoordinate>

#include <vector>

namespace platform {

// Whether a position lies inside a closed ring of coordinates (even-odd rule, latitude and
// longitude taken as plane coordinates, as the stand-in's small fixture areas allow).
bool ringContains(const std::vector<QGeoCoordinate>& ring, double lat, double lon);

} // namespace platform
