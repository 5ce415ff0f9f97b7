#pragma once

namespace platform {

// Whether any point of the closed segment (x1, y1)-(x2, y2) lies in the closed box
// [xMin, xMax] x [yMin, yMax] of the plane: a segment touching an edge or a corner meets it,
// and a segment of no length meets it when its point does. Longitude and latitude are taken
// as plane coordinates, as the stand-in's small fixture areas allow.
bool segmentMeetsRect(double x1, double y1, double x2, double y2, double xMin, double yMin, double xMax, double yMax);

} // namespace platform
