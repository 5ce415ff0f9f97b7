#pragma once

#include "../scene/SceneSnapshot.h"
#include "Palette.h"

#include <QFont>
#include <QRectF>

#include <vector>

class QPainter;

namespace platform {

// Draws the targets of a scene snapshot: a triangle pointing along the heading (the course
// when no heading is known) and the target's name beside it. An active target has a heading
// line from the apex and its course and speed over ground as a six-minute vector; a sleeping
// AIS target is a smaller triangle with neither.
class TargetRenderer {
public:
    void paint(QPainter& painter, const SceneSnapshot& snapshot, const Palette& palette) const;
    // The areas of the item (item pixels) that paint may draw in with `font`, one per target.
    std::vector<QRectF> reach(const SceneSnapshot& snapshot, const QFont& font) const;
};

} // namespace platform
