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

// The constant key name of each hazard kind; built at load time.
inline const QHash<QString, GroundCheckFilters>& groundCheckFilterKeys()
{
    static const QHash<QString, GroundCheckFilters> keys{
        {QStringLiteral("NAVIGATIONAL_HAZARDS"), NAVIGATIONAL_HAZARDS},
        {QStringLiteral("AREAS_SPECIAL_CONDITIONS"), AREAS_SPECIAL_CONDITIONS},
        {QStringLiteral("ANCORAGE_AREA"), ANCORAGE_AREA},
        {QStringLiteral("CAUTION_AREA"), CAUTION_AREA},
        {QStringLiteral("MILITARY_PRACTICE_AREA"), MILITARY_PRACTICE_AREA},
        {QStringLiteral("MARINE_FARM_CULTURE"), MARINE_FARM_CULTURE},
        {QStringLiteral("SEA_PLANE_LANDING_AREA"), SEA_PLANE_LANDING_AREA},
        {QStringLiteral("INSHORE_TRAFFIC_ZONE"), INSHORE_TRAFFIC_ZONE},
        {QStringLiteral("OFFSHORE_PODUCTION_AREA"), OFFSHORE_PODUCTION_AREA},
        {QStringLiteral("RESTRICTED_AREA"), RESTRICTED_AREA},
        {QStringLiteral("AREA_STOBEAVIODED"), AREA_STOBEAVIODED},
        {QStringLiteral("PARTICULARY_SENSITIVE_SEA_AREA"), PARTICULARY_SENSITIVE_SEA_AREA},
        {QStringLiteral("SUBMARINE_TRANSIT_LINE"), SUBMARINE_TRANSIT_LINE},
        {QStringLiteral("TRAFFIC_SEPARATION_ZONE"), TRAFFIC_SEPARATION_ZONE},
        {QStringLiteral("SAFETY_CONTOUR"), SAFETY_CONTOUR},
        {QStringLiteral("USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST"),
         USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST},
        {QStringLiteral("INFORMATION_AREAS"), INFORMATION_AREAS},
        {QStringLiteral("PROTECTED_AREAS"), PROTECTED_AREAS},
        {QStringLiteral("SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES"), SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES},
        {QStringLiteral("MISCELLANEOUS"), MISCELLANEOUS},
    };
    return keys;
}

// The settings of the safety check of one route. The route editor changes filter values and
// never removes a kind.
struct RouteCheckSettingsParams {
    int32_t catzoc = 0;          // metres, "CATZOC"
    int32_t minimumDistance = 0; // metres, "MINIMUM_DISTANCE"
    double skp = 0.0;            // metres, "SKP"
    bool isNeedBuoyCheck = true; // "IS_NEED_BOUY_CHECK"
    QHash<GroundCheckFilters, bool> filters;

    RouteCheckSettingsParams()
    {
        for (GroundCheckFilters kind : groundCheckFilterKeys()) {
            filters.insert(kind, true);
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

// The outcome of the safety check for one waypoint.
struct WaypointCheckResult {
    bool incorrectGeometry = false;
    bool beyond85 = false;
    bool xtdGreaterThanMinDistance = false;
    std::vector<std::shared_ptr<IChartObject>> hazards;
    int32_t status = 0; // 1 to 4
};
