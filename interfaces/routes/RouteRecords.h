#pragma once

#include <QGeoCoordinate>
#include <QHash>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IChartObject;

// The plain records of routes that the routes store, the chart engine and the module pass
// around. Field order, widths and defaults are part of the contract with the store and the
// engine. Strings are UCS-4 wide strings; times are whole seconds since 1970-01-01 UTC.
// Every record copies deeply, member by member.

// The hazard kinds of the route check. 200 heads 201 to 212, 400 heads 401 to 404.
enum GroundCheckFilters : int {
    NAVIGATIONAL_HAZARDS = 100,
    AREAS_SPECIAL_CONDITIONS = 200,
    ANCORAGE_AREA = 201,
    CAUTION_AREA = 202,
    MILITARY_PRACTICE_AREA = 203,
    MARINE_FARM_CULTURE = 204,
    SEA_PLANE_LANDING_AREA = 205,
    INSHORE_TRAFFIC_ZONE = 206,
    OFFSHORE_PODUCTION_AREA = 207,
    RESTRICTED_AREA = 208,
    AREA_STOBEAVIODED = 209,
    PARTICULARY_SENSITIVE_SEA_AREA = 210,
    SUBMARINE_TRANSIT_LINE = 211,
    TRAFFIC_SEPARATION_ZONE = 212,
    SAFETY_CONTOUR = 300,
    USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST = 400,
    INFORMATION_AREAS = 401,
    PROTECTED_AREAS = 402,
    SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES = 403,
    MISCELLANEOUS = 404,
};

inline uint qHash(GroundCheckFilters kind, uint seed = 0) noexcept { return ::qHash(static_cast<int>(kind), seed); }

// The twenty hazard kinds with their constant key names, in the order of the check-settings
// page; the default check settings switch each of them on in this order.
struct GroundCheckFilterKey {
    GroundCheckFilters kind;
    const char* name;
};
inline constexpr GroundCheckFilterKey kGroundCheckFilterKeys[] = {
    {NAVIGATIONAL_HAZARDS, "NAVIGATIONAL_HAZARDS"},
    {AREAS_SPECIAL_CONDITIONS, "AREAS_SPECIAL_CONDITIONS"},
    {ANCORAGE_AREA, "ANCORAGE_AREA"},
    {CAUTION_AREA, "CAUTION_AREA"},
    {MILITARY_PRACTICE_AREA, "MILITARY_PRACTICE_AREA"},
    {MARINE_FARM_CULTURE, "MARINE_FARM_CULTURE"},
    {SEA_PLANE_LANDING_AREA, "SEA_PLANE_LANDING_AREA"},
    {INSHORE_TRAFFIC_ZONE, "INSHORE_TRAFFIC_ZONE"},
    {OFFSHORE_PODUCTION_AREA, "OFFSHORE_PODUCTION_AREA"},
    {RESTRICTED_AREA, "RESTRICTED_AREA"},
    {AREA_STOBEAVIODED, "AREA_STOBEAVIODED"},
    {PARTICULARY_SENSITIVE_SEA_AREA, "PARTICULARY_SENSITIVE_SEA_AREA"},
    {SUBMARINE_TRANSIT_LINE, "SUBMARINE_TRANSIT_LINE"},
    {TRAFFIC_SEPARATION_ZONE, "TRAFFIC_SEPARATION_ZONE"},
    {SAFETY_CONTOUR, "SAFETY_CONTOUR"},
    {USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST, "USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST"},
    {INFORMATION_AREAS, "INFORMATION_AREAS"},
    {PROTECTED_AREAS, "PROTECTED_AREAS"},
    {SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES, "SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES"},
    {MISCELLANEOUS, "MISCELLANEOUS"},
};

// The constant table from key name to hazard kind, built at load time.
inline const QHash<QString, GroundCheckFilters> kGroundCheckFilterNames = [] {
    QHash<QString, GroundCheckFilters> names;
    for (const GroundCheckFilterKey& key : kGroundCheckFilterKeys) {
        names.insert(QString::fromLatin1(key.name), key.kind);
    }
    return names;
}();

inline const QHash<QString, GroundCheckFilters>& groundCheckFilterKeys() { return kGroundCheckFilterNames; }

// The settings of the safety check of one route. The route editor changes filter values and
// never removes a kind.
struct RouteCheckSettingsParams {
    // The keys under which the route editor exchanges the scalar fields with its pages; the
    // filters go by the decimal value of their kind.
    static constexpr const char* kCatzocKey = "CATZOC";
    static constexpr const char* kMinimumDistanceKey = "MINIMUM_DISTANCE";
    static constexpr const char* kSkpKey = "SKP";
    static constexpr const char* kIsNeedBuoyCheckKey = "IS_NEED_BOUY_CHECK";

    int32_t catzoc = 0;          // metres: position uncertainty of charted relief
    int32_t minimumDistance = 0; // metres: minimum distance to hazards
    double skp = 0.0;            // metres: expected positioning error, RMS
    bool isNeedBuoyCheck = true; // whether safe-water buoys count as hazards
    QHash<GroundCheckFilters, bool> filters;

    // Reads only the constant array, so that a record made during another unit's static
    // initialisation is complete too.
    RouteCheckSettingsParams()
    {
        for (const GroundCheckFilterKey& key : kGroundCheckFilterKeys) {
            filters.insert(key.kind, true);
        }
    }
};

// A point of a route at which the voyage monitoring reminds the navigator.
struct RouteEventMark {
    QGeoCoordinate position;
    std::wstring description;
    double distAlarm = 0.0; // nautical miles
    int32_t timeAlarm = 0;  // minutes
    uint64_t id = 0;        // given by the chart engine's route builder
};

// One route point; the leg values belong to the leg leaving it.
struct Waypoint {
    QGeoCoordinate position;
    uint32_t id = 0;
    std::wstring name;
    double turnRadius = 0.0;   // nautical miles
    double plannedSpeed = 0.0; // knots
    double auxValue1 = 5.0;    // knots
    double auxValue2 = 2.0;
    double xtdPort = 0.0; // nautical miles
    double xtdStbd = 0.0; // nautical miles
    double auxValue3 = 0.0;
    bool isStreamUp = false;
    int32_t legGeometry = 1; // 0 rhumb line, any other value great circle
    int32_t stayTime = 0;    // seconds
    std::vector<RouteEventMark> eventMarks;
};

// One route; leg n runs from waypoint n to waypoint n + 1.
struct Route {
    std::wstring uid;
    std::wstring name;
    std::wstring author;
    int64_t timeCreated = 0;
    int64_t timeChanged = 0;
    int64_t etd = 0;
    int32_t version = 0;
    std::vector<Waypoint> waypoints;
    int32_t checkStatus = 0; // 0 not checked, 1 nothing found, 2 to 4 by severity
    RouteCheckSettingsParams checkSettings;
};

// The handle of a route element that the chart engine's route builder finds.
struct RouteElement {
    int32_t type = 0; // 1 a waypoint, 4 an event mark
    QGeoCoordinate position;
    uint32_t waypointId = 0;  // for an event mark, the waypoint that owns it
    uint64_t eventMarkId = 0; // type 4
};

// The values of Route::checkStatus and WaypointCheckResult::status.
enum RouteCheckStatus : int32_t {
    ROUTE_NOT_CHECKED = 0,
    ROUTE_CHECKED_CLEAR = 1,
    ROUTE_CHECK_GEOMETRY = 2, // a cross-track limit wider than the minimum distance, or incorrect geometry
    ROUTE_CHECK_WARNING = 3,  // a hazard of warning priority, or beyond 85 degrees of latitude
    ROUTE_CHECK_ALARM = 4,    // a hazard of alarm or emergency-alarm priority
};

// The outcome of the safety check for one waypoint; the chart engine fills the geometry flags
// and the hazards, the route check the rest.
struct WaypointCheckResult {
    bool incorrectGeometry = false;
    bool beyond85 = false;
    bool xtdGreaterThanMinDistance = false;
    std::vector<std::shared_ptr<IChartObject>> hazards;
    int32_t status = 0; // 1 to 4
};
