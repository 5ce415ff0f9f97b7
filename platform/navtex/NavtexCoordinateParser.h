#pragma once

#include <QGeoCoordinate>

#include <string>
#include <vector>

namespace platform {

// Finds the positions of a NAVTEX text, as warnings write them: "59-30.5N 024-15.2E",
// "5930N 02415E", "5930.5N 02415.2E", "59 30.5N 024 15.2E" and "59°30.5'N 024°15.2'E", a
// latitude followed by its longitude, each pair in the order of the text (the corners of an
// area are a list of such pairs). A latitude without a longitude, and degrees or minutes out
// of range, give no position.
class NavtexCoordinateParser {
public:
    static std::vector<QGeoCoordinate> parse(const std::string& text);
};

} // namespace platform
