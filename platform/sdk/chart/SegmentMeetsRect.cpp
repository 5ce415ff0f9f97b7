/*
 * Clips the segment against one edge after another, narrowing a parameter interval that starts as
 * the whole segment, and answers false once nothing is left.
 */
#include "SegmentMeetsRect.h"

#include <algorithm>

namespace platform {

// Liang-Barsky: the part of the segment's parameter range [0, 1] left inside all four edges.
bool segmentMeetsRect(double x1, double y1, double x2, double y2, double xMin, double yMin, double xMax, double yMax)
{
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1 - xMin, xMax - x1, y1 - yMin, yMax - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: no division, only the side counts.
        if (p[i] == 0.0) {
            if (q[i] < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        // Strict, so a corner touch, where t0 equals t1, still passes.
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

} // namespace platform
