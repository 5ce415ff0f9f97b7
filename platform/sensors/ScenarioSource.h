#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "sensors/LineSource.h"
#include "sensors/Scenario.h"
#include "sensors/ScenarioTrack.h"

namespace platform {

// A voyage synthesised into the sentences a ship's sensors send, at their usual rates: position,
// course and speed, time (GGA, RMC, VTG, ZDA) at 1 Hz, heading (HDT) at 10 Hz with the rate of
// turn (ROT) at 1 Hz, speed through water (VHW) and depth (DPT) at 1 Hz, and for each AIS
// target a class A position report every 10 s with its static and voyage data every 6 minutes.
// The sentences then take the same road as a port's input: parser, records, sensors.
class ScenarioSource : public LineSource {
public:
    static constexpr int64_t kTickMs = 100;

    // `startUtcMs` is used when the scenario names no start time.
    ScenarioSource(Scenario scenario, int64_t startUtcMs);

    int64_t nextDueMs() const override { return m_pendingTick * kTickMs; }
    std::string takeLine() override;
    std::string description() const override { return "scenario " + m_scenario.name; }

    const ScenarioTrack& ownShip() const { return m_own; }
    const std::vector<ScenarioTrack>& targets() const { return m_targets; }
    const Scenario& scenario() const { return m_scenario; }
    // Whether AIS target sentences can be made in this build.
    static bool canEncodeAis();

private:
    // The sentences of the next 100 ms step.
    std::vector<std::string> step();
    void fill();
    void ownShipSentences(int64_t tick, int64_t utcMs, std::vector<std::string>& out) const;
    void targetSentences(int64_t tick, int64_t utcMs, std::vector<std::string>& out);
    std::string trackedTargetSentence(const ScenarioTarget& target, const ScenarioTrack& track, int64_t utcMs) const;
    double depthAt(double seconds) const;

    Scenario m_scenario;
    int64_t m_startUtcMs;
    ScenarioTrack m_own;
    std::vector<ScenarioTrack> m_targets;
    int64_t m_tick = 0;        // the next step to make
    int64_t m_pendingTick = 0; // the step whose lines wait in m_pending
    int m_sequentialId = 0;
    std::deque<std::string> m_pending;
};

} // namespace platform
