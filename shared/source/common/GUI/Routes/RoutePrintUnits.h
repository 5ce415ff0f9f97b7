#pragma once

namespace velmora::ecs::gui {

// The unit settings a document is written in, read on the GUI thread when it is requested.
struct RoutePrintUnits {
    bool available = false;   // the settings could be read
    bool smallDistanceM = false; // metres, else cables
    bool speedKnots = false;     // knots, else km/h
    bool distanceKm = false;     // kilometres, else nautical miles

    static RoutePrintUnits current();
};

} // namespace velmora::ecs::gui
