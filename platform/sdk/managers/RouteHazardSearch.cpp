/*
 * Checks each leg of a route for charted features that endanger the ship, and files what it finds
 * under the waypoint where the leg starts. search first reduces the features to candidates with
 * hazardKind, the filters and the excluded classes, so that this work is not repeated per leg.
 * Each leg is then sampled into pieces, and each piece gets a rectangle in its own LocalPlane.
 * Candidates pass a cheap longitude and latitude box test before the exact polygon test in meets.
 * Nothing is kept between calls.
 */
#include "RouteHazardSearch.h"

#include <QStringList>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <algorithm>
#include <cmath>
#include <set>

#include "../chart/ChartFixture.h"
#include "LegSampler.h"

namespace platform {

namespace {

namespace bg = boost::geometry;
using PlanePoint = bg::model::d2::point_xy<double>;
using PlanePolygon = bg::model::polygon<PlanePoint>;
using PlaneLine = bg::model::linestring<PlanePoint>;

// S-57 object classes and attributes the search reads.
constexpr int kBridge = 11, kSafeWaterBuoy = 18, kOverheadCable = 21, kDepthArea = 42, kDredgedArea = 46,
              kFairway = 51, kObstruction = 86, kOverheadPipeline = 94, kRestrictedArea = 112, kRock = 153,
              kWreck = 159;
constexpr int kCategoryOfRestrictedArea = 56, kDepthRange1 = 87, kRestriction = 131, kSounding = 179,
              kVerticalClearance = 181;

// Pieces of a leg are tested in their own local plane; short enough that the plane holds.
constexpr double kPieceNm = 2.0;
// A corridor of no width still has to meet what lies on the leg itself.
constexpr double kMinimumHalfWidthNm = 1e-4;
// Consecutive waypoints closer than this are one point.
constexpr double kCoincidentNm = 1e-6;
constexpr double kPolarLimit = 85.0;

// False covers a missing attribute, text that is no number, and infinity or NaN. The value must
// not be used then: it is untouched when the attribute is missing and 0 when the text does not
// parse.
bool numberAttribute(const ChartObjectStandIn::Data& feature, int code, double& value)
{
    const auto it = feature.attributes.find(code);
    if (it == feature.attributes.end()) {
        return false;
    }
    bool ok = false;
    value = it->second.toDouble(&ok);
    return ok && std::isfinite(value);
}

// A list attribute ("7,14") holds the value.
bool listAttributeHolds(const ChartObjectStandIn::Data& feature, int code, int wanted)
{
    const auto it = feature.attributes.find(code);
    if (it == feature.attributes.end()) {
        return false;
    }
    for (const QString& part : it->second.toString().split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Comparing whole entries keeps 14 from matching inside "140". The ok flag matters because
        // toInt also yields 0 for text that is no number.
        if (part.trimmed().toInt(&ok) == wanted && ok) {
            return true;
        }
    }
    return false;
}

// Brings an angle into the range from -180 up to but not including 180. fmod keeps the sign of its
// input, so a negative remainder is lifted by a turn: -190 gives -10, then 350, then 170. 190
// gives 10, then -170.
double wrap180(double degrees)
{
    double r = std::fmod(degrees + 180.0, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r - 180.0;
}

// An equirectangular plane in nautical miles around one point.
struct LocalPlane {
    double lat0 = 0.0;
    double lon0 = 0.0;
    double cosLat0 = 1.0;

    // The floor on the cosine keeps the plane usable near the poles, where search divides by
    // cosLat0 to turn miles into degrees of longitude.
    LocalPlane(double lat, double lon) : lat0(lat), lon0(lon), cosLat0(std::max(std::cos(lat * M_PI / 180.0), 1e-3)) {}
    PlanePoint project(const QGeoCoordinate& p) const
    {
        // x grows eastward and y northward. At latitude 60 the cosine is 0.5, so one degree of
        // longitude becomes 30 miles while one degree of latitude stays 60. Wrapping the
        // difference keeps points on both sides of the antimeridian close together.
        return PlanePoint(wrap180(p.longitude() - lon0) * cosLat0 * 60.0, (p.latitude() - lat0) * 60.0);
    }
};

// Whether the feature's geometry meets the polygon in this plane.
bool meets(const ChartObjectStandIn::Data& feature, const LocalPlane& plane, const PlanePolygon& corridor)
{
    if (feature.rings.empty() || feature.rings.front().empty()) {
        return false;
    }
    switch (feature.geometry) {
    case ChartObjectStandIn::Point:
        return bg::intersects(plane.project(feature.rings.front().front()), corridor);
    case ChartObjectStandIn::Line: {
        PlaneLine line;
        for (const QGeoCoordinate& p : feature.rings.front()) {
            bg::append(line, plane.project(p));
        }
        // A line of one point has no segment to intersect, so it is tested as a point.
        return line.size() == 1 ? bg::intersects(line.front(), corridor) : bg::intersects(line, corridor);
    }
    case ChartObjectStandIn::Area: {
        PlanePolygon area;
        for (const QGeoCoordinate& p : feature.rings.front()) {
            bg::append(area.outer(), plane.project(p));
        }
        // Ring 0 is the outer boundary and the later rings are holes, so a corridor lying wholly
        // inside a hole does not meet the area.
        for (size_t hole = 1; hole < feature.rings.size(); ++hole) {
            area.inners().emplace_back();
            for (const QGeoCoordinate& p : feature.rings[hole]) {
                bg::append(area.inners().back(), plane.project(p));
            }
        }
        // Boost expects closed rings with a set orientation. correct closes and reverses them
        // where needed, whichever way the chart data runs.
        bg::correct(area);
        return bg::intersects(area, corridor);
    }
    }
    return false;
}

// Whether the lon/lat boxes overlap, across the antimeridian too.
bool boxesOverlap(const QRectF& feature, double west, double south, double east, double north)
{
    // The rectangle holds longitude as x and latitude as y, so top() is the southern edge and
    // bottom() the northern one.
    if (feature.top() > north || feature.bottom() < south) {
        return false;
    }
    for (double shift : {0.0, 360.0, -360.0}) {
        if (feature.left() + shift <= east && feature.right() + shift >= west) {
            return true;
        }
    }
    return false;
}

// A feature that passed the filters, held by shared pointer so that a result can share it.
struct Candidate {
    std::shared_ptr<ChartObjectStandIn> feature;
    GroundCheckFilters kind;
};

} // namespace

// Decides from the class code first and from attributes where the class needs them. The limits are
// strict: with a safety depth of 10, a wreck sounded at 10 is no hazard and one at 9.9 is. Classes
// not listed give no kind, which keeps them out of the search.
std::optional<GroundCheckFilters> RouteHazardSearch::hazardKind(const ChartObjectStandIn::Data& feature,
                                                                const Parameters& parameters)
{
    double value = 0.0;
    switch (feature.classCode) {
    case kRock:
    case kWreck:
    case kObstruction:
        // A danger of unknown depth is taken as dangerous.
        if (!numberAttribute(feature, kSounding, value) || value < parameters.safetyDepthM) {
            return NAVIGATIONAL_HAZARDS;
        }
        return std::nullopt;
    case kSafeWaterBuoy:
        return NAVIGATIONAL_HAZARDS;
    case kBridge:
    case kOverheadCable:
    case kOverheadPipeline:
        // An overhead object is reported on a known clearance below the limit. Unlike a danger
        // without a sounding, one without a readable clearance gives no kind.
        if (numberAttribute(feature, kVerticalClearance, value) && value < parameters.safetyHeightM) {
            return NAVIGATIONAL_HAZARDS;
        }
        return std::nullopt;
    case kDepthArea:
    case kDredgedArea:
        if (numberAttribute(feature, kDepthRange1, value) && value < parameters.safetyContourM) {
            return SAFETY_CONTOUR;
        }
        return std::nullopt;
    case 4:
        return ANCORAGE_AREA;
    case 27:
        return CAUTION_AREA;
    case 83:
        return MILITARY_PRACTICE_AREA;
    case 82:
        return MARINE_FARM_CULTURE;
    case 120:
        return SEA_PLANE_LANDING_AREA;
    case 68:
        return INSHORE_TRAFFIC_ZONE;
    case 87:
        return OFFSHORE_PODUCTION_AREA;
    case 67:
        return RESTRICTED_AREA;
    case kRestrictedArea:
        // The order decides when both lists match: the category is tested before the restriction.
        // An area matching neither is still reported as RESTRICTED_AREA.
        if (listAttributeHolds(feature, kCategoryOfRestrictedArea, 28)) {
            return PARTICULARY_SENSITIVE_SEA_AREA;
        }
        if (listAttributeHolds(feature, kRestriction, 14)) {
            return AREA_STOBEAVIODED;
        }
        return RESTRICTED_AREA;
    case 133:
        return SUBMARINE_TRANSIT_LINE;
    case 150:
        return TRAFFIC_SEPARATION_ZONE;
    case kFairway:
        return SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES;
    default:
        return std::nullopt;
    }
}

// True means the check ran, not that the route is clear; hazards and geometry flags are in the
// results. A single waypoint also returns true, with its geometry flagged as incorrect.
bool RouteHazardSearch::search(const ChartFixture& fixture, const Route& route, const Parameters& parameters,
                               std::vector<std::shared_ptr<WaypointCheckResult>>& results)
{
    results.clear();
    if (route.waypoints.empty()) {
        return false;
    }
    // All results exist before the legs are walked, so results[n] is valid throughout. The last
    // waypoint starts no leg, and on a longer route its result stays as created.
    for (size_t i = 0; i < route.waypoints.size(); ++i) {
        results.push_back(std::make_shared<WaypointCheckResult>());
    }
    if (route.waypoints.size() < 2) {
        results.front()->incorrectGeometry = true;
        return true;
    }

    const std::set<int> excluded(parameters.excludedClasses.begin(), parameters.excludedClasses.end());
    std::vector<Candidate> candidates;
    for (const auto& feature : fixture.features()) {
        const ChartObjectStandIn::Data& data = feature->data();
        if (data.classCode < 0 || excluded.count(data.classCode) != 0) {
            continue;
        }
        const std::optional<GroundCheckFilters> kind = hazardKind(data, parameters);
        // A kind absent from the filters counts as switched on; it takes an explicit false to drop
        // it.
        if (kind && parameters.filters.value(*kind, true)) {
            candidates.push_back({feature, *kind});
        }
    }
    // A negative, infinite or NaN distance counts as zero, so it cannot shrink or spoil the
    // corridor.
    const double minDistance = std::isfinite(parameters.minDistanceNm) ? std::max(0.0, parameters.minDistanceNm) : 0.0;

    for (size_t n = 0; n + 1 < route.waypoints.size(); ++n) {
        const Waypoint& start = route.waypoints[n];
        const Waypoint& end = route.waypoints[n + 1];
        WaypointCheckResult& result = *results[n];
        const double length = LegSampler::lengthNm(start.position, end.position, start.legGeometry);
        // A leg that cannot be measured or has no real length is flagged and skipped. The
        // remaining legs are still searched.
        if (!std::isfinite(length) || length < kCoincidentNm) {
            result.incorrectGeometry = true;
            continue;
        }
        const std::vector<QGeoCoordinate> points =
            LegSampler::sample(start.position, end.position, start.legGeometry, kPieceNm, 4096);
        // The samples are checked rather than the two waypoints because a great circle can climb
        // to a higher latitude than either end. The flag does not stop the search.
        for (const QGeoCoordinate& p : points) {
            if (std::abs(p.latitude()) > kPolarLimit) {
                result.beyond85 = true;
                break;
            }
        }
        // Each side gets the minimum distance on top of its own limit. With a minimum of 0.1, 0.2
        // to starboard and 0.5 to port, the widths are 0.3 and 0.6.
        const double starboard = minDistance + (std::isfinite(start.xtdStbd) ? std::max(0.0, start.xtdStbd) : 0.0);
        const double port = minDistance + (std::isfinite(start.xtdPort) ? std::max(0.0, start.xtdPort) : 0.0);
        const double toStarboard = std::max(starboard, kMinimumHalfWidthNm);
        const double toPort = std::max(port, kMinimumHalfWidthNm);
        // The rectangle also extends by the minimum distance past both ends, so its corners are no
        // farther from the piece's ends than the wider side plus that distance. With sides of 0.3
        // and 0.6 and a minimum of 0.1, reach is 0.7.
        const double reach = std::max(toStarboard, toPort) + minDistance;

        // Neighbouring pieces overlap and a long feature can meet several. The set lists a feature
        // once per leg; another leg that meets it lists it again.
        std::set<const ChartObjectStandIn*> found;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const QGeoCoordinate& a = points[i];
            const QGeoCoordinate& b = points[i + 1];
            const double midLat = (a.latitude() + b.latitude()) / 2.0;
            // Half the wrapped difference is added because a plain average fails at the
            // antimeridian: 179.9 and -179.9 would average to 0, while this gives 180.
            const double midLon = a.longitude() + wrap180(b.longitude() - a.longitude()) / 2.0;
            const LocalPlane plane(midLat, midLon);
            const PlanePoint pa = plane.project(a);
            const PlanePoint pb = plane.project(b);
            const double dx = pb.x() - pa.x();
            const double dy = pb.y() - pa.y();
            const double piece = std::hypot(dx, dy);
            // A piece of no length has no direction, and the division below would fail.
            if (piece <= 0.0) {
                continue;
            }
            // Along the leg, and to its starboard side (right of the direction of travel).
            const double ux = dx / piece, uy = dy / piece;
            // Turning the direction a quarter clockwise gives starboard: heading north is (0, 1),
            // which becomes (1, 0), east.
            const double rx = uy, ry = -ux;
            auto corner = [](const PlanePoint& p, double along, double ax, double ay, double side, double sx,
                             double sy) {
                return PlanePoint(p.x() + along * ax + side * sx, p.y() + along * ay + side * sy);
            };
            PlanePolygon corridor;
            // The corners run starboard start, starboard end, port end, port start. Port uses the
            // starboard vector with a negative width. This order is counterclockwise and open,
            // which correct below turns into the form Boost expects.
            bg::append(corridor.outer(), corner(pa, -minDistance, ux, uy, toStarboard, rx, ry));
            bg::append(corridor.outer(), corner(pb, minDistance, ux, uy, toStarboard, rx, ry));
            bg::append(corridor.outer(), corner(pb, minDistance, ux, uy, -toPort, rx, ry));
            bg::append(corridor.outer(), corner(pa, -minDistance, ux, uy, -toPort, rx, ry));
            bg::correct(corridor);

            // A box in degrees round the piece, wide enough to contain the corridor, so that
            // rejecting by box loses no hit. Longitude needs the cosine: at latitude 60 a reach of
            // 0.6 miles is 0.01 degrees north but 0.02 degrees east.
            const double reachLat = reach / 60.0;
            const double reachLon = reach / (60.0 * plane.cosLat0);
            const double south = std::min(a.latitude(), b.latitude()) - reachLat;
            const double north = std::max(a.latitude(), b.latitude()) + reachLat;
            // These edges may pass 180 or -180; boxesOverlap allows for that by trying the feature
            // a turn either way.
            const double west = midLon - std::abs(wrap180(b.longitude() - a.longitude())) / 2.0 - reachLon;
            const double east = midLon + std::abs(wrap180(b.longitude() - a.longitude())) / 2.0 + reachLon;
            for (const Candidate& candidate : candidates) {
                const ChartObjectStandIn* feature = candidate.feature.get();
                if (found.count(feature) != 0 || !boxesOverlap(feature->bounds(), west, south, east, north)) {
                    continue;
                }
                if (meets(feature->data(), plane, corridor)) {
                    found.insert(feature);
                    result.hazards.push_back(candidate.feature);
                }
            }
        }
    }
    return true;
}

} // namespace platform
