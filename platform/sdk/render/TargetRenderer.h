#pragma once

#include "../scene/SceneSnapshot.h"
#include "Palette.h"

class QPainter;

namespace platform {

// Draws the targets of a scene snapshot: a triangle pointing along the heading (the course
// when no heading is known), a heading line from its apex and the target's name beside it.
class TargetRenderer {
public:
    void paint(QPainter& painter, const SceneSnapshot& snapshot, const Palette& palette) const;
};

} // namespace platform
