/*
 * Finds the chart features that endanger a ship inside a check polygon, and the confidence zone at
 * a position. Longitudes are first moved next to the polygon's first vertex, so that plain planar
 * geometry works across the antimeridian. Each feature then passes a cheap box test, a
 * classification by class and attributes, and last the exact intersection. Converted feature
 * shapes are cached per fixture under one mutex; the call counts and planned failures have
 * another, and neither is held while the other is taken.
 */
#include "GroundCheckManagerStandIn.h"

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <cmath>
#include <limits>

#include "../SdkEngine.h"
#include "../chart/ChartFixture.h"
#include "../chart/ChartObjectStandIn.h"
#include "GroundingCheckResultsStandIn.h"

namespace platform {

namespace bg = boost::geometry;

namespace {

using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;
using Line = bg::model::linestring<Point>;

// This one is an object class code, while the five below are attribute codes. The two number
// ranges overlap: 87 is an attribute here and a class in specialAreaKind.
constexpr int kMQual = 308;
constexpr int kCatzoc = 72;
constexpr int kValsou = 179;
constexpr int kVerclr = 181;
constexpr int kValdco = 174;
constexpr int kDrval1 = 87;

// Longitudes near the reference, so that a polygon across the antimeridian stays small.
double unwrap(double lon, double reference)
{
    // shapeOf depends on this early return: it passes a NaN reference to get the longitudes
    // unchanged. Without it, an infinite longitude would keep a loop below running forever.
    if (!std::isfinite(lon) || !std::isfinite(reference)) {
        return lon;
    }
    // Far out, a turn at a time would take forever, or never end below the number's precision.
    if (std::abs(lon - reference) > 720.0) {
        // With longitude 1000 and reference 10 the difference is 990, fmod leaves 270, and the
        // longitude becomes 280. The loop below then takes off one more turn and gives -80.
        lon = reference + std::fmod(lon - reference, 360.0);
    }
    while (lon - reference > 180.0) {
        lon -= 360.0;
    }
    // For reference 179 and longitude -179 the difference is -358, so one turn is added and 181
    // results, 2 degrees from the reference. A difference of exactly 180 either way is left alone.
    while (lon - reference < -180.0) {
        lon += 360.0;
    }
    return lon;
}

// Longitude is x and latitude is y; the box test depends on the same order.
Point toPoint(const QGeoCoordinate& c, double reference) { return Point(unwrap(c.longitude(), reference), c.latitude()); }

// The first ring becomes the outer boundary and the later ones become holes.
Polygon toPolygon(const std::vector<std::vector<QGeoCoordinate>>& rings, double reference)
{
    Polygon polygon;
    for (size_t i = 0; i < rings.size(); ++i) {
        auto& ring = i == 0 ? polygon.outer() : (polygon.inners().emplace_back(), polygon.inners().back());
        for (const auto& c : rings[i]) {
            ring.push_back(toPoint(c, reference));
        }
    }
    // Closes open rings and fixes their direction, both of which Boost's polygon algorithms
    // require. Callers may therefore pass vertices in either direction, without repeating the
    // first.
    bg::correct(polygon);
    return polygon;
}

// Whether the object's lon/lat box may meet the search area's box, so that the exact test is
// worth its cost. The object's box is moved next to the reference longitude as the area is; a
// box wider than half the earth is always tested exactly.
bool mayMeet(const QRectF& bounds, const bg::model::box<Point>& areaBox, double reference)
{
    const QRectF box = bounds.normalized();
    if (box.width() > 180.0) {
        return true;
    }
    // Just the west edge is moved; the east edge follows from the width. For a box from 170 to 190
    // and reference 0, moving both edges would turn the east one into -170, west of the other.
    const double west = unwrap(box.left(), reference);
    const double east = west + box.width();
    // QRectF's top is the smaller y after normalizing, and y is latitude here, so top is the
    // southern edge.
    const double south = box.top();
    const double north = box.bottom();
    return !(east < areaBox.min_corner().x() || west > areaBox.max_corner().x() || north < areaBox.min_corner().y() ||
             south > areaBox.max_corner().y());
}

// False covers an absent attribute, one that is not a number, and NaN or infinity. Use `out` only
// on true, since a failed conversion still writes to it.
bool attributeDouble(const ChartObjectStandIn& feature, int code, double& out)
{
    QVariant value;
    if (!feature.getAttribute(code, value)) {
        return false;
    }
    bool ok = false;
    out = value.toDouble(&ok);
    return ok && std::isfinite(out);
}

GroundCheckFilters specialAreaKind(int classCode, bool& special)
{
    special = true;
    switch (classCode) {
    case 4: return ANCORAGE_AREA;
    case 27: return CAUTION_AREA;
    case 83: return MILITARY_PRACTICE_AREA;
    case 82: return MARINE_FARM_CULTURE;
    case 120: return SEA_PLANE_LANDING_AREA;
    case 68: return INSHORE_TRAFFIC_ZONE;
    case 87: return OFFSHORE_PODUCTION_AREA;
    case 112: return RESTRICTED_AREA;
    case 133: return SUBMARINE_TRANSIT_LINE;
    case 150: return TRAFFIC_SEPARATION_ZONE;
    // The returned kind is just a filler here; `special` is what tells the caller to leave the
    // feature out.
    default: special = false; return AREAS_SPECIAL_CONDITIONS;
    }
}

} // namespace

// The vertices without unwrapping, as the search converts them for a reference within half a
// circle of every longitude; the smallest and largest longitude tell when that holds.
struct GroundCheckManagerStandIn::Shape {
    Polygon polygon;
    Line line;
    double west = 0.0;
    double east = 0.0;
    // A single non-finite longitude makes the west and east limits incomplete, so fits then
    // refuses any finite reference.
    bool finite = true;

    bool fits(double reference) const
    {
        // Within 180 degrees of the reference unwrap changes nothing, so the cached shape equals a
        // fresh conversion. Longitudes 170 to 175 fit reference 10, at most 165 away, but not -10,
        // where 175 is 185 away.
        return !std::isfinite(reference) || (finite && !(east - reference > 180.0) && !(west - reference < -180.0));
    }
};

// The lock is held while a shape is built, so threads asking for the same feature do not build it
// twice. The returned shared_ptr keeps the shape usable even if another thread's search clears the
// cache meanwhile.
std::shared_ptr<const GroundCheckManagerStandIn::Shape>
GroundCheckManagerStandIn::shapeOf(const std::shared_ptr<const ChartFixture>& chart, const ChartObjectStandIn& feature)
{
    std::lock_guard<std::mutex> lock(m_shapesMutex);
    // Another fixture: the shapes of the last one go with it.
    if (m_shapesFixture.owner_before(chart) || chart.owner_before(m_shapesFixture) || m_shapesFixture.expired()) {
        // The cache keys are raw feature addresses, which a later fixture may reuse, so old
        // entries must go. Ownership is compared instead of the fixture's address for the same
        // reason: a new fixture could lie where a freed one was.
        m_shapes.clear();
        m_shapesFixture = chart;
    }
    auto& shape = m_shapes[&feature];
    if (!shape) {
        auto made = std::make_shared<Shape>();
        const auto& rings = feature.data().rings;
        bool first = true;
        for (const auto& ring : rings) {
            for (const auto& c : ring) {
                const double lon = c.longitude();
                if (!std::isfinite(lon)) {
                    made->finite = false;
                } else if (first) {
                    // The first finite longitude sets both limits; starting from the initial 0.0
                    // would stretch the range to the prime meridian.
                    made->west = made->east = lon;
                    first = false;
                } else {
                    made->west = std::min(made->west, lon);
                    made->east = std::max(made->east, lon);
                }
            }
        }
        // Converted near a reference that leaves every finite longitude as it is.
        if (feature.data().geometry == ChartObjectStandIn::Area) {
            made->polygon = toPolygon(rings, std::numeric_limits<double>::quiet_NaN());
        } else if (feature.data().geometry == ChartObjectStandIn::Line && !rings.empty()) {
            for (const auto& c : rings.front()) {
                made->line.push_back(Point(c.longitude(), c.latitude()));
            }
        }
        // `shape` refers to the map's slot, so this assignment is what fills the cache.
        shape = std::move(made);
    }
    return shape;
}

GroundCheckManagerStandIn::GroundCheckManagerStandIn(std::weak_ptr<SdkEngine> engine) : m_engine(std::move(engine)) {}

std::shared_ptr<const ChartFixture> GroundCheckManagerStandIn::fixture() const
{
    // The manager does not keep the engine alive. Once the engine is gone, or if none was given,
    // the result is null and both searches return false.
    auto engine = m_engine.lock();
    return engine ? engine->fixture() : nullptr;
}

// `kind` is written for any feature with a class code, even when the result is false, so it means
// something only on true.
bool GroundCheckManagerStandIn::hazardKind(const ChartObjectStandIn& feature, const GroundingCheckParameters& params,
                                           GroundCheckFilters& kind)
{
    int classCode = -1;
    if (!feature.getClassCode(classCode)) {
        return false;
    }
    double value = 0.0;
    switch (classCode) {
    case 42: // depth area shallower than the safety contour
        kind = SAFETY_CONTOUR;
        // The comparison is strict, unlike the one for contours below: with a safety contour of
        // 10, a depth area starting at 10 is left out, while a contour line of 10 is reported.
        return attributeDouble(feature, kDrval1, value) && value < params.safetyContour;
    case 43: // depth contour at or above the safety contour's depth
        kind = MISCELLANEOUS;
        return attributeDouble(feature, kValdco, value) && value <= params.safetyContour;
    case 129: // sounding
        kind = NAVIGATIONAL_HAZARDS;
        // A sounding without a usable value is left out, the opposite of the rocks and wrecks
        // below.
        return attributeDouble(feature, kValsou, value) && value < params.safetyDepth;
    case 153: // rock, wreck, obstruction: unknown depth is dangerous
    case 159:
    case 86:
        kind = NAVIGATIONAL_HAZARDS;
        return !attributeDouble(feature, kValsou, value) || value < params.safetyDepth;
    case 11: // overhead: bridge, cable, pipeline, conveyor
    case 21:
    case 93:
    case 34:
        kind = NAVIGATIONAL_HAZARDS;
        // With a safety height of 25, a clearance of 20 is a hazard. A feature that gives no
        // clearance is left out.
        return attributeDouble(feature, kVerclr, value) && value < params.safetyHeight;
    default: {
        bool special = false;
        kind = specialAreaKind(classCode, special);
        return special;
    }
    }
}

// True with an empty result means that the search ran and found nothing; on false `out` is null.
bool GroundCheckManagerStandIn::processGroundingCheck(std::shared_ptr<GroundingCheckParameters> params,
                                                      std::shared_ptr<IGroundingCheckResults>& out)
{
    out.reset();
    // takeFailure stands first so that a call with bad parameters is counted too. Fewer than three
    // vertices enclose no area.
    if (takeFailure("processGroundingCheck") || !params || params->polygon.size() < 3) {
        return false;
    }
    auto chart = fixture();
    if (!chart) {
        return false;
    }
    const double reference = params->polygon.front().longitude();
    const Polygon area = toPolygon({params->polygon}, reference);
    bg::model::box<Point> areaBox;
    bg::envelope(area, areaBox);
    std::vector<GroundingCheckResultsStandIn::Entry> found;
    for (const auto& feature : chart->features()) {
        if (!mayMeet(feature->bounds(), areaBox, reference)) {
            continue;
        }
        GroundCheckFilters kind = NAVIGATIONAL_HAZARDS;
        if (!hazardKind(*feature, *params, kind)) {
            continue;
        }
        const auto& rings = feature->data().rings;
        // Guards the front() calls below, which are undefined on an empty vector.
        if (rings.empty() || rings.front().empty()) {
            continue;
        }
        bool hit = false;
        switch (feature->data().geometry) {
        case ChartObjectStandIn::Point:
            // covered_by counts a point on the polygon's border as inside, which bg::within would
            // not.
            hit = bg::covered_by(toPoint(rings.front().front(), reference), area);
            break;
        case ChartObjectStandIn::Line: {
            const auto shape = shapeOf(chart, *feature);
            if (shape->fits(reference)) {
                hit = bg::intersects(shape->line, area);
                break;
            }
            // The cached line does not suit this reference, so one is converted for this search
            // alone and not stored.
            Line line;
            for (const auto& c : rings.front()) {
                line.push_back(toPoint(c, reference));
            }
            hit = bg::intersects(line, area);
            break;
        }
        case ChartObjectStandIn::Area: {
            const auto shape = shapeOf(chart, *feature);
            hit = shape->fits(reference) ? bg::intersects(shape->polygon, area)
                                         : bg::intersects(toPolygon(rings, reference), area);
            break;
        }
        }
        if (hit) {
            found.emplace_back(feature, kind);
        }
    }
    out = std::make_shared<GroundingCheckResultsStandIn>(std::move(found), params->polygon);
    return true;
}

// The first matching zone in the fixture's order wins, without weighing overlapping zones against
// each other. On false `catzoc` keeps the caller's value.
bool GroundCheckManagerStandIn::getZoneOfConfidence(const QGeoCoordinate& position,
                                                    std::shared_ptr<IChartObject>& zone, int& catzoc)
{
    zone.reset();
    if (takeFailure("getZoneOfConfidence") || !position.isValid()) {
        return false;
    }
    auto chart = fixture();
    if (!chart) {
        return false;
    }
    for (const auto& feature : chart->features()) {
        int classCode = -1;
        if (!feature->getClassCode(classCode) || classCode != kMQual
            || !feature->contains(position.latitude(), position.longitude())) {
            continue;
        }
        QVariant value;
        bool ok = false;
        // `ok` stays false when the attribute is missing, so the 0 is never reported as a category
        // and the search moves on to the next zone.
        const int category = feature->getAttribute(kCatzoc, value) ? value.toInt(&ok) : 0;
        if (!ok) {
            continue;
        }
        zone = feature;
        catzoc = category;
        return true;
    }
    return false;
}

void GroundCheckManagerStandIn::failNext(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A multiset lets failures add up: naming an operation twice makes its next two calls fail.
    m_failNext.insert(operation);
}

int GroundCheckManagerStandIn::calls(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_calls.count(operation));
}

bool GroundCheckManagerStandIn::takeFailure(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Recorded before the failure is looked up, so calls() includes the ones made to fail.
    m_calls.insert(operation);
    const auto it = m_failNext.find(operation);
    if (it == m_failNext.end()) {
        return false;
    }
    // Erasing by iterator takes out one planned failure; erasing by name would drop them all.
    m_failNext.erase(it);
    return true;
}

} // namespace platform
