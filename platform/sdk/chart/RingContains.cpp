/*
 * Counts the ring edges that cross the line running from the position towards greater longitude;
 * an odd count means inside.
 */
#include "RingContains.h"

namespace platform {

bool ringContains(const std::vector<QGeoCoordinate>& ring, double lat, double lon)
{
    bool inside = false;
    // An empty ring never enters the loop, so the wrapped j is not used.
    for (size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const double yi = ring[i].latitude(), xi = ring[i].longitude();
        const double yj = ring[j].latitude(), xj = ring[j].longitude();
        // Edges of constant latitude fail the first test, which keeps the divisor from being zero.
        if ((yi > lat) != (yj > lat) && lon < (xj - xi) * (lat - yi) / (yj - yi) + xi) {
            inside = !inside;
        }
    }
    return inside;
}

} // namespace platform
