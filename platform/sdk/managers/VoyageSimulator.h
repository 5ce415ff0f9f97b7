#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "../SdkCallLog.h"
#include "VoyageParametersStandIn.h"
#include "routes/RouteRecords.h"
#include "sdk/VoyagePredictParameters.h"

namespace platform {

class SdkEngine;

// The route monitoring of the chart engine on a small scale. Activation and deactivation answer
// through the dispatcher (events 36 and 37, in call order, never inside the call). While a
// voyage runs, each poll follows the own ship (object 0) along the activated copy: the leg it
// steers along, its cross-track distance, the wheel-over line at turn radius x tan(course
// change / 2) before each turning waypoint, distances and times to the end, and the event marks
// whose distance or time alarm is reached. Legs are measured as their leg geometry says (rhumb
// line for 0, great circle otherwise) on WGS-84.
//
// Called from the pool (activation) and the GUI thread (polls); the state is behind a mutex,
// and no event is posted while it is held.
class VoyageSimulator {
public:
    using Clock = std::function<int64_t()>; // ms since the epoch
    using Values = VoyageParametersStandIn::Values;

    VoyageSimulator(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine);

    void activate(std::shared_ptr<Route> copy, unsigned startWaypoint);
    bool deactivate();
    bool parameters(const std::shared_ptr<VoyagePredictParameters>& prediction,
                    std::shared_ptr<IVoyageParameters>& out);
    // The fixture's depth area (DRVAL1) under each waypoint, 0 outside any.
    bool waypointDepths(const std::shared_ptr<Route>& route, std::vector<double>& depths) const;

    // A route with its legs measured once: lengths (NM), courses and the distance of the
    // wheel-over line before each waypoint (0 where the route does not turn).
    struct Track {
        Route route;
        std::vector<double> lengthNm;
        std::vector<double> course;
        std::vector<double> wheelOver;
    };
    static std::shared_ptr<const Track> prepare(const Route& route);

    // The state of the voyage at this position and speed (knots, NaN when unknown), steering for
    // `target`, which moves on past each wheel-over line. Pure: for tests and benchmarks.
    static Values compute(const Route& route, unsigned& target, const QGeoCoordinate& position, double speedKn,
                          const VoyagePredictParameters* prediction, int64_t nowMs);
    static Values compute(const Track& track, unsigned& target, const QGeoCoordinate& position, double speedKn,
                          const VoyagePredictParameters* prediction, int64_t nowMs);

    // Test control.
    // The next activation answers this code instead of checking (0 activates).
    void forceNextResult(int code);
    // The next deactivation answers false and sends nothing.
    void refuseNextDeactivation();
    // Each poll takes the next entry, as the answer of that poll, before the simulation; true
    // is answered for it whether a voyage runs or not.
    void scriptParameters(std::vector<Values> table);
    void setClock(Clock clock);
    // The own ship sails on for `ms` at its speed over ground (else through the water), steering
    // for each waypoint in turn from where it is, and the new position is written to own-ship
    // object 0 for the next poll; it stops at the last waypoint. False, and nothing moves,
    // without a voyage, a position or a speed.
    bool step(int64_t ms);
    std::shared_ptr<Route> activeRoute() const;
    int activations() const;
    int deactivations() const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    const std::weak_ptr<SdkEngine> m_engine;
    mutable std::mutex m_mutex;
    std::shared_ptr<const Track> m_route;
    std::shared_ptr<Route> m_given;
    unsigned m_target = 1;
    std::optional<int> m_forcedResult;
    bool m_refuseDeactivation = false;
    std::deque<Values> m_script;
    Clock m_clock;
    int m_activations = 0;
    int m_deactivations = 0;
};

} // namespace platform
