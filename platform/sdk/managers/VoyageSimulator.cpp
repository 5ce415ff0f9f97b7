/*
 * Runs one monitored voyage: activation measures the route's legs once, and each poll turns the
 * own ship's position and speed into a table of numbered voyage parameters. The measured route is
 * held through a pointer to const, so a poll or a step copies that pointer and the target waypoint
 * under the mutex, calculates unlocked, and writes the target back if the same route is still
 * active. A step moves the own ship along the legs, and the next poll reads the position it left.
 * Results of activation and deactivation leave as engine events, posted after the mutex is
 * released.
 */
#include "VoyageSimulator.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Rhumb.hpp>

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

#include "../SdkEngine.h"
#include "../chart/ChartFixture.h"
#include "OwnShipObjectStandIn.h"
#include "event_dispatch/payloads/StartVoyageResult.h"
#include "sdk/Codes.h"

namespace platform {

namespace {

constexpr double kSimMetresPerNm = 1852.0;
constexpr double kSimPi = 3.14159265358979323846;
constexpr int kSimDepthArea = 42, kSimDepthRange1 = 87;
// A turn of nearly 180 degrees would put the wheel-over line at infinity.
constexpr double kSimMaxHalfTurn = 89.0;

double simNormalize360(double a)
{
    double r = std::fmod(a, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    // A tiny negative remainder plus 360 can round to exactly 360.0, so that case folds to 0 and
    // the result stays in [0, 360).
    return r >= 360.0 ? 0.0 : r;
}

double simNormalize180(double a)
{
    // The result lies in [-180, 180), so a turn across north comes out short: from course 350 to
    // 010 the difference of -340 becomes 20.
    const double r = simNormalize360(a);
    return r >= 180.0 ? r - 360.0 : r;
}

struct SimMeasure {
    double distanceNm = 0.0;
    double azimuth = 0.0;
};

// From a to b, the way the leg leaving a is sailed.
SimMeasure simMeasure(const QGeoCoordinate& a, const QGeoCoordinate& b, bool rhumb)
{
    double s12 = 0.0;
    double azi1 = 0.0;
    if (rhumb) {
        GeographicLib::Rhumb::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s12, azi1);
    } else {
        double azi2 = 0.0;
        GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s12, azi1,
                                                 azi2);
    }
    // GeographicLib gives metres and an azimuth that can be negative; callers get nautical miles
    // and a course from 0 up to 360.
    return {s12 / kSimMetresPerNm, simNormalize360(azi1)};
}

// Along-track and cross-track (+ starboard) of p relative to the leg leaving waypoint k.
void simTrackOffsets(const VoyageSimulator::Track& track, size_t k, const QGeoCoordinate& p, double& along,
                     double& xtd)
{
    const Waypoint& from = track.route.waypoints[k];
    const SimMeasure m = simMeasure(from.position, p, from.legGeometry == 0);
    // The leg and the line to p are treated as a flat right triangle. With a leg course of 090 and
    // p 2 NM away on bearing 120, the angle is 30 degrees: 1.73 NM along and 1.0 NM to starboard.
    // The angle needs no normalizing because sine and cosine are periodic.
    const double angle = (m.azimuth - track.course[k]) * kSimPi / 180.0;
    along = m.distanceNm * std::cos(angle);
    xtd = m.distanceNm * std::sin(angle);
}

// The point `nm` from a towards b, the way the leg leaving a is sailed.
QGeoCoordinate simToward(const QGeoCoordinate& a, const QGeoCoordinate& b, bool rhumb, double nm)
{
    const double azimuth = simMeasure(a, b, rhumb).azimuth;
    double lat = 0.0;
    double lon = 0.0;
    if (rhumb) {
        GeographicLib::Rhumb::WGS84().Direct(a.latitude(), a.longitude(), azimuth, nm * kSimMetresPerNm, lat, lon);
    } else {
        GeographicLib::Geodesic::WGS84().Direct(a.latitude(), a.longitude(), azimuth, nm * kSimMetresPerNm, lat, lon);
    }
    return QGeoCoordinate(lat, lon);
}

// Speed over ground, else through the water, in knots; NaN when neither is known.
double simSpeed(const OwnShipObjectStandIn& ownShip)
{
    // The first finite reading wins, even when it is zero or negative, so a ship with zero speed
    // over ground does not fall back to speed through the water. Callers treat values of zero or
    // less as not moving.
    for (int code : {static_cast<int>(sdk_codes::VesselSog), static_cast<int>(sdk_codes::VesselStw)}) {
        QVariant value;
        bool ok = false;
        if (ownShip.getAttribute(code, value)) {
            const double speed = value.toDouble(&ok);
            if (ok && std::isfinite(speed)) {
                return speed;
            }
        }
    }
    return std::numeric_limits<double>::quiet_NaN();
}

int64_t simHoursToMs(double hours) { return static_cast<int64_t>(std::llround(hours * 3600.0 * 1000.0)); }

} // namespace

VoyageSimulator::VoyageSimulator(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine)
    : m_log(std::move(log)), m_engine(std::move(engine))
{
}

void VoyageSimulator::activate(std::shared_ptr<Route> copy, unsigned startWaypoint)
{
    m_log->record("RoutesManager::activateVoyage(" + std::to_string(startWaypoint) + ")");
    const auto engine = m_engine.lock();
    // The position is fetched before the mutex is taken, so no engine call runs under it. Without
    // an engine or an own ship it stays invalid, which gives result 8 below unless an earlier
    // check answers first.
    QGeoCoordinate position;
    if (engine) {
        if (const auto ownShip = engine->ownShip()) {
            ownShip->getPosition(position);
        }
    }
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_activations;
        // A forced code is used once and skips all the checks, so a forced 0 can replace a voyage
        // that is already running.
        if (m_forcedResult) {
            result = *m_forcedResult;
            m_forcedResult.reset();
        } else if (!copy || copy->waypoints.size() < 2) {
            result = 5; // empty route
        } else if (startWaypoint >= copy->waypoints.size()) {
            result = 6; // invalid arguments
        } else if (!position.isValid()) {
            result = 8; // no ship position
        } else if (m_route) {
            result = 7; // another route activated
        }
        if (result == 0 && copy) {
            // The engine monitors its own copy; the caller's object stays the caller's.
            m_route = prepare(*copy);
            m_given = copy;
            // The target is the end of the leg being sailed, so it is at least 1: a start at
            // waypoint 0 steers for waypoint 1, while a start at 3 steers for 3.
            m_target = std::max(1u, std::min<unsigned>(startWaypoint, static_cast<unsigned>(copy->waypoints.size() - 1)));
        }
    }
    if (engine) {
        engine->postEvent(36, std::any(static_cast<StartVoyageResult>(result)));
    }
}

bool VoyageSimulator::deactivate()
{
    m_log->record("RoutesManager::deactivateVoyage()");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Refused calls are counted as well. An accepted call posts its event even when no voyage
        // was running.
        ++m_deactivations;
        if (m_refuseDeactivation) {
            m_refuseDeactivation = false;
            return false;
        }
        m_route.reset();
        m_given.reset();
    }
    if (const auto engine = m_engine.lock()) {
        engine->postEvent(37, std::any());
    }
    return true;
}

bool VoyageSimulator::parameters(const std::shared_ptr<VoyagePredictParameters>& prediction,
                                 std::shared_ptr<IVoyageParameters>& out)
{
    out.reset();
    std::shared_ptr<const Track> route;
    unsigned target = 1;
    Clock clock;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_script.empty()) {
            // Scripted answers are used up from the front before voyage or ship is looked at, and
            // they leave the target unchanged.
            out = std::make_shared<VoyageParametersStandIn>(std::move(m_script.front()));
            m_script.pop_front();
            return true;
        }
        // Holding this pointer keeps the measured route alive if another thread deactivates the
        // voyage during the calculation. The clock is copied too, so its callback runs without the
        // mutex.
        route = m_route;
        target = m_target;
        clock = m_clock;
    }
    if (!route) {
        return false;
    }
    const auto engine = m_engine.lock();
    const auto ownShip = engine ? engine->ownShip() : nullptr;
    QGeoCoordinate position;
    if (!ownShip || !ownShip->getPosition(position) || !position.isValid()) {
        return false;
    }
    const double speed = simSpeed(*ownShip);
    const int64_t nowMs = clock ? clock() : QDateTime::currentMSecsSinceEpoch();
    Values values = compute(*route, target, position, speed, prediction.get(), nowMs);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The voyage may have ended or been replaced meanwhile; comparing the pointers keeps an
        // old target out of the new voyage.
        if (m_route == route) {
            m_target = target;
        }
    }
    out = std::make_shared<VoyageParametersStandIn>(std::move(values));
    return true;
}

std::shared_ptr<const VoyageSimulator::Track> VoyageSimulator::prepare(const Route& route)
{
    auto track = std::make_shared<Track>();
    track->route = route;
    const auto& points = route.waypoints;
    // For n waypoints there are n-1 lengths and courses, where entry i belongs to the leg leaving
    // waypoint i. The wheel-over list has n entries, with 0 at both ends.
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const SimMeasure m = simMeasure(points[i].position, points[i + 1].position, points[i].legGeometry == 0);
        track->lengthNm.push_back(m.distanceNm);
        track->course.push_back(m.azimuth);
    }
    track->wheelOver.assign(points.size(), 0.0);
    for (size_t j = 1; j < track->course.size(); ++j) {
        const double change = std::fabs(simNormalize180(track->course[j] - track->course[j - 1]));
        const double half = std::min(change / 2.0, kSimMaxHalfTurn);
        // The tangent length of the turn: courses 350 and 080 differ by 90 degrees, so a radius of
        // 0.5 NM gives 0.5 x tan 45 = 0.5 NM. A negative radius counts as 0.
        track->wheelOver[j] = std::max(0.0, points[j].turnRadius) * std::tan(half * kSimPi / 180.0);
    }
    return track;
}

VoyageSimulator::Values VoyageSimulator::compute(const Route& route, unsigned& target, const QGeoCoordinate& position,
                                                 double speedKn, const VoyagePredictParameters* prediction,
                                                 int64_t nowMs)
{
    // The route is measured anew on each call; repeated polls of one route are cheaper through the
    // overload that takes a prepared track.
    return compute(*prepare(route), target, position, speedKn, prediction, nowMs);
}

VoyageSimulator::Values VoyageSimulator::compute(const Track& track, unsigned& target, const QGeoCoordinate& position,
                                                 double speedKn, const VoyagePredictParameters* prediction,
                                                 int64_t nowMs)
{
    Values values;
    const Route& route = track.route;
    const auto& lengths = track.lengthNm;
    if (lengths.empty() || !position.isValid()) {
        // A route without a leg or an invalid position gives an empty table and leaves the target
        // as it was.
        return values;
    }
    const size_t last = route.waypoints.size() - 1;
    size_t t = std::max<size_t>(1, std::min<size_t>(target, last));
    auto distanceToTarget = [&](size_t index) {
        const Waypoint& from = route.waypoints[index - 1];
        return simMeasure(position, route.waypoints[index].position, from.legGeometry == 0).distanceNm;
    };
    double toTarget = distanceToTarget(t);
    // Past the wheel-over line the ship turns onto the next leg.
    while (t < last && toTarget <= track.wheelOver[t]) {
        // Several waypoints can be passed in one poll when their wheel-over distances overlap.
        // Where the distance is 0, the target moves on only with the ship exactly on the waypoint.
        ++t;
        toTarget = distanceToTarget(t);
    }
    target = static_cast<unsigned>(t);
    const size_t k = t - 1;
    double along = 0.0;
    double xtd = 0.0;
    simTrackOffsets(track, k, position, along, xtd);

    const double offset = t < last ? track.wheelOver[t] : 0.0;
    const double toWheelOver = std::max(0.0, toTarget - offset);
    double toEnd = toTarget;
    // The leg leaving the target is the first one still to be sailed in full. With 1.5 NM to
    // waypoint 2 of a four-waypoint route and a last leg of 4 NM, the total is 5.5 NM.
    for (size_t i = t; i < lengths.size(); ++i) {
        toEnd += lengths[i];
    }
    const bool moving = std::isfinite(speedKn) && speedKn > 0.0;
    auto& p = values.parameters;
    p[0] = static_cast<int>(t);
    p[2] = xtd;
    p[3] = toEnd;
    p[7] = toWheelOver;
    p[11] = track.course[k];
    // True while the ship is still in the turn at the start of this leg. The turn ends as far
    // after the waypoint as it began before it, so the same distance serves for both. The first
    // leg has no such turn.
    p[17] = k >= 1 && along < track.wheelOver[k];
    p[21] = static_cast<int>(last);
    // On the final leg both keys stay absent, and a reader asking for them gets false.
    if (k + 1 < lengths.size()) {
        p[29] = track.course[k + 1];
        p[30] = lengths[k + 1];
    }
    const Waypoint& legStart = route.waypoints[k];
    // The port limit is stored as a positive number and negated here, since cross-track is
    // negative to port. With limits of 0.1 port and 0.2 starboard, -0.15 is outside and 0.15
    // inside; the limits themselves count as inside.
    p[36] = xtd >= -legStart.xtdPort && xtd <= legStart.xtdStbd;
    if (prediction != nullptr && std::isfinite(prediction->course)) {
        double lat = 0.0;
        double lon = 0.0;
        GeographicLib::Geodesic::WGS84().Direct(position.latitude(), position.longitude(), prediction->course,
                                                prediction->predictedDistance * kSimMetresPerNm, lat, lon);
        double predictedAlong = 0.0;
        double predictedXtd = 0.0;
        // The predicted point is judged against the current leg k, even if it lies beyond the next
        // turn.
        simTrackOffsets(track, k, QGeoCoordinate(lat, lon), predictedAlong, predictedXtd);
        p[37] = predictedXtd >= -legStart.xtdPort && predictedXtd <= legStart.xtdStbd;
    }
    if (moving) {
        const int64_t toEndMs = simHoursToMs(toEnd / speedKn);
        // A very low speed can give more milliseconds than an int holds, about 24.8 days, so the
        // value is capped before the cast.
        p[13] = static_cast<int>(std::min<int64_t>(simHoursToMs(toWheelOver / speedKn), std::numeric_limits<int>::max()));
        p[25] = static_cast<qlonglong>(toEndMs);
        p[6] = static_cast<qulonglong>(nowMs + toEndMs);
        p[26] = static_cast<qlonglong>((nowMs + toEndMs) / 1000);
        double run = toTarget;
        // Waypoints already passed get no entry. The last one ends the sum, as no leg leaves it.
        for (size_t i = t; i <= last; ++i) {
            values.timesToWaypointMs[static_cast<int>(i)] = simHoursToMs(run / speedKn);
            if (i < lengths.size()) {
                run += lengths[i];
            }
        }
    } else {
        // Without a usable speed this key is set to 0, while keys 6, 13 and 25 and the waypoint
        // times stay absent.
        p[26] = static_cast<qlonglong>(0);
    }
    uint64_t running = 0;
    for (const Waypoint& waypoint : route.waypoints) {
        for (const RouteEventMark& mark : waypoint.eventMarks) {
            // Alarm ranges are a few miles: the sphere is close enough, and much cheaper.
            const double distance = position.distanceTo(mark.position) / kSimMetresPerNm;
            const bool byDistance = mark.distAlarm > 0.0 && distance <= mark.distAlarm;
            // The time alarm is in minutes: 2 NM at 12 knots is 10 minutes. Testing for movement
            // first keeps a zero or unknown speed out of the division.
            const bool byTime = mark.timeAlarm > 0 && moving && distance / speedKn * 60.0 <= mark.timeAlarm;
            if (byDistance || byTime) {
                values.activeEventMarks.push_back(running);
            }
            // Inactive marks are counted too, so a mark's index depends on its place in the route
            // and not on which alarms are active.
            ++running;
        }
    }
    return values;
}

bool VoyageSimulator::waypointDepths(const std::shared_ptr<Route>& route, std::vector<double>& depths) const
{
    // The output runs parallel to the waypoints. False is returned only for a null route; without
    // a fixture each depth is 0.
    depths.clear();
    if (!route) {
        return false;
    }
    const auto engine = m_engine.lock();
    const auto fixture = engine ? engine->fixture() : nullptr;
    for (const Waypoint& waypoint : route->waypoints) {
        double depth = 0.0;
        if (fixture) {
            for (const auto& feature : fixture->features()) {
                const auto& data = feature->data();
                if (data.classCode != kSimDepthArea || data.geometry != ChartObjectStandIn::Area ||
                    !feature->contains(waypoint.position.latitude(), waypoint.position.longitude())) {
                    continue;
                }
                // An area lacking the attribute does not end the search, so a later area that
                // contains the waypoint can still supply the depth.
                const auto it = data.attributes.find(kSimDepthRange1);
                if (it != data.attributes.end()) {
                    depth = it->second.toDouble();
                    break;
                }
            }
        }
        depths.push_back(depth);
    }
    return true;
}

void VoyageSimulator::forceNextResult(int code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forcedResult = code;
}

void VoyageSimulator::refuseNextDeactivation()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseDeactivation = true;
}

void VoyageSimulator::scriptParameters(std::vector<Values> table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A new table replaces entries not yet polled, and an empty one returns polls to the
    // simulation.
    m_script.assign(std::make_move_iterator(table.begin()), std::make_move_iterator(table.end()));
}

void VoyageSimulator::setClock(Clock clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An empty function brings back the system time.
    m_clock = std::move(clock);
}

bool VoyageSimulator::step(int64_t ms)
{
    std::shared_ptr<const Track> route;
    unsigned target = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        route = m_route;
        target = m_target;
    }
    const auto engine = m_engine.lock();
    const auto ownShip = engine ? engine->ownShip() : nullptr;
    QGeoCoordinate position;
    if (!route || route->lengthNm.empty() || ms < 0 || !ownShip || !ownShip->getPosition(position) ||
        !position.isValid()) {
        return false;
    }
    const double speed = simSpeed(*ownShip);
    if (!std::isfinite(speed) || speed <= 0.0) {
        return false;
    }
    const auto& points = route->route.waypoints;
    const size_t last = points.size() - 1;
    size_t t = std::max<size_t>(1, std::min<size_t>(target, last));
    // Knots times hours: 12 knots for 600000 ms is 2 NM.
    double remaining = speed * static_cast<double>(ms) / 3600000.0;
    for (;;) {
        const bool rhumb = points[t - 1].legGeometry == 0;
        const double toNext = simMeasure(position, points[t].position, rhumb).distanceNm;
        // Reaching a waypoint exactly counts as arriving, so the next leg starts from there. With
        // 2 NM to sail and 0.5 NM to the waypoint, 1.5 NM carries over. The ship turns on the
        // waypoint itself, not at the wheel-over line.
        if (remaining < toNext) {
            position = simToward(position, points[t].position, rhumb, remaining);
            break;
        }
        remaining -= toNext;
        position = points[t].position;
        // Distance left over at the last waypoint is dropped.
        if (t == last) {
            break;
        }
        ++t;
    }
    ownShip->setPosition(position);
    {
        // Past a whole leg the poll would look for the waypoint behind the ship.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_route == route) {
            // Taking the larger value keeps a step from moving the target back if a poll has
            // advanced it meanwhile.
            m_target = std::max(m_target, static_cast<unsigned>(t));
        }
    }
    return true;
}

std::shared_ptr<Route> VoyageSimulator::activeRoute() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // This is the object passed to activation, not the measured copy; it is null after an accepted
    // deactivation.
    return m_given;
}

int VoyageSimulator::activations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts calls, including those answered with an error code.
    return m_activations;
}

int VoyageSimulator::deactivations() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_deactivations;
}

} // namespace platform
