#include <gtest/gtest.h>

#include "chart/SegmentMeetsRect.h"

namespace {

using platform::segmentMeetsRect;

TEST(SegmentMeetsRectTest, ClosedSegmentAgainstClosedBox)
{
    struct Case {
        double x1, y1, x2, y2;
        bool meets;
    };
    // Box from x 0 to 2 and y 0 to 1.
    const Case cases[] = {
        {0.5, 0.5, 1.5, 0.5, true},    // wholly inside
        {-1.0, 0.5, 3.0, 0.5, true},   // through, both ends outside
        {-1.0, 1.0, 3.0, 1.0, true},   // along an edge
        {-1.0, 0.0, 1.0, 2.0, true},   // touching a corner only
        {-1.0, 1.0, 0.0, 2.0, false},  // past a corner
        {-1.0, 0.0, 1.0, -2.0, false}, // past the other side of a corner
        {1.0, 1.0, 1.0, 1.0, true},    // no length, on an edge
        {1.0, 0.5, 1.0, 0.5, true},    // no length, inside
        {2.5, 0.5, 2.5, 0.5, false},   // no length, outside
        {3.0, -1.0, 3.0, 2.0, false},  // parallel to a side, outside
        {2.0, -1.0, 2.0, 2.0, true},   // on the east side's line
        {2.5, 1.0, 3.0, 0.0, false},   // short of the box
    };
    for (const Case& c : cases) {
        EXPECT_EQ(segmentMeetsRect(c.x1, c.y1, c.x2, c.y2, 0.0, 0.0, 2.0, 1.0), c.meets)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(segmentMeetsRect(c.x2, c.y2, c.x1, c.y1, 0.0, 0.0, 2.0, 1.0), c.meets)
            << c.x2 << "," << c.y2 << " -> " << c.x1 << "," << c.y1;
    }
}

} // namespace
