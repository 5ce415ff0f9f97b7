// Each input is read as a voyage file. No exception may leave the reader; a refusal names the
// file first; and whatever is accepted holds only values the voyage simulator and the AIS
// encoder can take: finite numbers within their ranges, a first leg with a course, depth
// points in time order, distinct target numbers, texts AIS can send, and a start time that
// names the same calendar instant it was written as.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "sensors/ScenarioParser.h"

using namespace platform;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "accepted voyage breaks: %s\n", what);
        std::abort();
    }
}

bool within(double value, double low, double high)
{
    return std::isfinite(value) && value >= low && value <= high;
}

bool sendable(const std::string& text, size_t limit)
{
    if (text.size() > limit) {
        return false;
    }
    for (const char c : text) {
        if (c < 0x20 || c > 0x5F) {
            return false;
        }
    }
    return true;
}

void checkLegs(const std::vector<ScenarioLeg>& legs)
{
    for (size_t i = 0; i < legs.size(); ++i) {
        const ScenarioLeg& leg = legs[i];
        require(i > 0 || within(leg.course, 0.0, 360.0), "first leg without a course");
        require(std::isnan(leg.course) || within(leg.course, 0.0, 360.0), "course");
        require(within(leg.speedKn, 0.0, 102.2), "speed");
        require(within(leg.durationS, 0.0, 30.0 * 86400.0), "duration");
        require(within(leg.rateOfTurn, -720.0, 720.0), "rate of turn");
    }
}

// The "YYYY-MM-DDThh:mm:ssZ" the input gave, when it gave one, must be what the time says.
void checkStartTime(const std::string& input, int64_t startUtcMs)
{
    if (startUtcMs == 0) {
        return;
    }
    const size_t key = input.find("\"time\"");
    require(key != std::string::npos, "a start time without a time key");
    require(startUtcMs % 1000 == 0, "start time with milliseconds");
    const std::time_t seconds = static_cast<std::time_t>(startUtcMs / 1000);
    std::tm utc{};
    require(gmtime_r(&seconds, &utc) != nullptr, "start time beyond the calendar");
    char written[32];
    std::snprintf(written, sizeof written, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // Any of the input's time texts may be the start's; one of them must match.
    if (input.find(written) != std::string::npos) {
        return;
    }
    std::fprintf(stderr, "start time read as %s\n", written);
    require(false, "start time names another day or hour than written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Scenario scenario;
    std::string error;
    if (!ScenarioParser::parseText(text, "fuzz.json", scenario, error)) {
        require(error.rfind("scenario fuzz.json: ", 0) == 0, "a refusal that does not name the file");
        return 0;
    }
    require(within(scenario.lat, -90.0, 90.0) && within(scenario.lon, -180.0, 180.0), "start position");
    require(within(scenario.antennaForward, -500.0, 500.0) && within(scenario.antennaStarboard, -100.0, 100.0),
            "antenna offsets");
    checkStartTime(text, scenario.startUtcMs);
    checkLegs(scenario.legs);
    for (size_t i = 0; i < scenario.depth.size(); ++i) {
        require(within(scenario.depth[i].timeS, 0.0, 30.0 * 86400.0) && within(scenario.depth[i].depthM, 0.0, 12000.0),
                "depth point");
        require(i == 0 || scenario.depth[i].timeS >= scenario.depth[i - 1].timeS, "depth points out of time order");
    }
    for (size_t i = 0; i < scenario.targets.size(); ++i) {
        const ScenarioTarget& t = scenario.targets[i];
        require(t.mmsi >= 1 && t.mmsi <= 999999999, "target number");
        require(t.kind != ScenarioTargetKind::Arpa || t.mmsi <= 999, "radar target number");
        for (size_t j = 0; j < i; ++j) {
            require(scenario.targets[j].mmsi != t.mmsi, "target number used twice");
        }
        require(sendable(t.name, 20) && sendable(t.callSign, 7) && sendable(t.destination, 20), "target texts");
        require(t.aidType >= 0 && t.aidType <= 31 && t.shipType >= 0 && t.shipType <= 255 && t.navStatus >= 0 &&
                    t.navStatus <= 15 && t.imo <= 1073741823u,
                "target codes");
        require(within(t.draughtM, 0.0, 25.5), "draught");
        require(t.toBow >= 0 && t.toBow <= 511 && t.toStern >= 0 && t.toStern <= 511 && t.toPort >= 0 &&
                    t.toPort <= 63 && t.toStarboard >= 0 && t.toStarboard <= 63,
                "dimensions");
        require(within(t.lat, -90.0, 90.0) && within(t.lon, -180.0, 180.0), "target position");
        checkLegs(t.legs);
    }
    return 0;
}
