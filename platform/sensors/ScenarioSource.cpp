#include "sensors/ScenarioSource.h"

#include <cmath>
#include <cstdio>

#include "sensors/NmeaLineParser.h"

#if defined(ECS_SENSORS_WITH_AIS) && __has_include("ais/AisEncoder.h")
#include "ais/AisEncoder.h"
#define ECS_SCENARIO_AIS 1
#endif

namespace platform {

namespace {

constexpr int64_t kGnssTicks = 10;          // 1 Hz
constexpr int64_t kAisPositionTicks = 100;  // 10 s
constexpr int64_t kAisStaticTicks = 3600;   // 6 min
constexpr double kSecondReceiverOffsetM = 30.0;
constexpr double kSecondReceiverBearing = 45.0;

// "ddmm.mmmmm,N" / "dddmm.mmmmm,E".
std::string angle(double value, bool latitude)
{
    const char hemisphere = latitude ? (value < 0 ? 'S' : 'N') : (value < 0 ? 'W' : 'E');
    const int64_t total = std::llround(std::fabs(value) * 60.0 * 100000.0); // 1e-5 minutes
    const int64_t degrees = total / (60 * 100000);
    const int64_t rest = total % (60 * 100000);
    char text[32];
    std::snprintf(text, sizeof text, latitude ? "%02lld%02lld.%05lld,%c" : "%03lld%02lld.%05lld,%c",
                  static_cast<long long>(degrees), static_cast<long long>(rest / 100000),
                  static_cast<long long>(rest % 100000), hemisphere);
    return text;
}

struct Utc {
    int year, month, day, hour, minute, second, centis;
};

Utc civil(int64_t utcMs)
{
    // Civil date from days since 1970, after H. Hinnant's algorithm.
    int64_t days = utcMs >= 0 ? utcMs / 86400000 : (utcMs - 86399999) / 86400000;
    const int64_t msOfDay = utcMs - days * 86400000;
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    const int y = static_cast<int>(yoe) + static_cast<int>(era) * 400 + (m <= 2 ? 1 : 0);
    return {y, static_cast<int>(m), static_cast<int>(d), static_cast<int>(msOfDay / 3600000),
            static_cast<int>(msOfDay / 60000 % 60), static_cast<int>(msOfDay / 1000 % 60),
            static_cast<int>(msOfDay % 1000 / 10)};
}

std::string timeOfDay(const Utc& t)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d%02d%02d.%02d", t.hour, t.minute, t.second, t.centis);
    return text;
}

std::string fixed(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

} // namespace

ScenarioSource::ScenarioSource(Scenario scenario, int64_t startUtcMs)
    : m_scenario(std::move(scenario)),
      m_startUtcMs(m_scenario.startUtcMs != 0 ? m_scenario.startUtcMs : startUtcMs),
      m_own(m_scenario.lat, m_scenario.lon, m_scenario.legs)
{
    for (const auto& target : m_scenario.targets) {
        m_targets.emplace_back(target.lat, target.lon, target.legs);
    }
    fill();
}

bool ScenarioSource::canEncodeAis()
{
#ifdef ECS_SCENARIO_AIS
    return true;
#else
    return false;
#endif
}

std::vector<std::string> ScenarioSource::step()
{
    std::vector<std::string> out;
    const int64_t tick = m_tick;
    if (tick > 0) {
        const double seconds = kTickMs / 1000.0;
        m_own.advance(seconds);
        for (auto& target : m_targets) {
            target.advance(seconds);
        }
    }
    const int64_t utcMs = m_startUtcMs + tick * kTickMs;
    ownShipSentences(tick, utcMs, out);
    targetSentences(tick, utcMs, out);
    ++m_tick;
    return out;
}

void ScenarioSource::fill()
{
    while (m_pending.empty()) {
        m_pendingTick = m_tick;
        for (auto& line : step()) {
            m_pending.push_back(std::move(line));
        }
    }
}

std::string ScenarioSource::takeLine()
{
    std::string line = std::move(m_pending.front());
    m_pending.pop_front();
    fill();
    return line;
}

double ScenarioSource::depthAt(double seconds) const
{
    const auto& d = m_scenario.depth;
    if (seconds <= d.front().timeS) {
        return d.front().depthM;
    }
    for (size_t i = 1; i < d.size(); ++i) {
        if (seconds <= d[i].timeS) {
            const double span = d[i].timeS - d[i - 1].timeS;
            const double f = span > 0 ? (seconds - d[i - 1].timeS) / span : 1.0;
            return d[i - 1].depthM + f * (d[i].depthM - d[i - 1].depthM);
        }
    }
    return d.back().depthM;
}

void ScenarioSource::ownShipSentences(int64_t tick, int64_t utcMs, std::vector<std::string>& out) const
{
    const double heading = m_own.course();
    out.push_back(NmeaLineParser::frame('$', "HEHDT," + fixed(heading, 1) + ",T"));
    if (tick % kGnssTicks != 0) {
        return;
    }
    // The antenna, not the reference point, is what the receiver reports.
    double lat = m_own.lat();
    double lon = m_own.lon();
    const double forward = m_scenario.antennaForward;
    const double starboard = m_scenario.antennaStarboard;
    if (forward != 0.0 || starboard != 0.0) {
        const double bearing = heading + std::atan2(starboard, forward) * 180.0 / M_PI;
        ScenarioTrack::direct(m_own.lat(), m_own.lon(), bearing, std::hypot(forward, starboard), lat, lon);
    }
    const Utc t = civil(utcMs);
    const std::string time = timeOfDay(t);
    const std::string position = angle(lat, true) + "," + angle(lon, false);
    const std::string sog = fixed(m_own.speedKn(), 1);
    const std::string cog = fixed(heading, 1);
    char date[8];
    std::snprintf(date, sizeof date, "%02d%02d%02d", t.day, t.month, t.year % 100);
    char zda[32];
    std::snprintf(zda, sizeof zda, ",%02d,%02d,%04d,00,00", t.day, t.month, t.year);

    out.push_back(NmeaLineParser::frame('$', "GPGGA," + time + "," + position + ",1,10,0.8,12.0,M,18.0,M,,"));
    // A second receiver, a little off the first, as two receivers on one bridge disagree.
    double secondLat = lat;
    double secondLon = lon;
    ScenarioTrack::direct(lat, lon, kSecondReceiverBearing, kSecondReceiverOffsetM, secondLat, secondLon);
    out.push_back(NmeaLineParser::frame('$', "GNGGA," + time + "," + angle(secondLat, true) + "," +
                                                 angle(secondLon, false) + ",1,08,1.1,12.0,M,18.0,M,,"));
    out.push_back(NmeaLineParser::frame('$', "GPRMC," + time + ",A," + position + "," + sog + "," + cog + "," + date +
                                                 ",,,A"));
    out.push_back(NmeaLineParser::frame('$', "GPVTG," + cog + ",T,,M," + sog + ",N," +
                                                 fixed(m_own.speedKn() * 1.852, 1) + ",K,A"));
    out.push_back(NmeaLineParser::frame('$', "GPZDA," + time + zda));
    out.push_back(NmeaLineParser::frame('$', "HEROT," + fixed(m_own.rateOfTurn(), 1) + ",A"));
    out.push_back(NmeaLineParser::frame('$', "VWVHW," + cog + ",T,,M," + sog + ",N," +
                                                 fixed(m_own.speedKn() * 1.852, 1) + ",K"));
    if (!std::isnan(m_scenario.windFromDeg)) {
        // The anemometer aboard feels the true wind and the wind of the ship's own way: the
        // wind's vector from the bow, with the way's added head-on.
        constexpr double kRad = 3.14159265358979323846 / 180.0;
        const double offBow = (m_scenario.windFromDeg - heading) * kRad;
        const double ahead = m_scenario.windSpeedKn * std::cos(offBow) + m_own.speedKn();
        const double abeam = m_scenario.windSpeedKn * std::sin(offBow);
        double relative = std::atan2(abeam, ahead) / kRad;
        if (relative < 0.0) {
            relative += 360.0;
        }
        out.push_back(NmeaLineParser::frame('$', "WIMWV," + fixed(relative, 1) + ",R," +
                                                     fixed(std::hypot(ahead, abeam), 1) + ",N,A"));
    }
    if (!m_scenario.depth.empty()) {
        out.push_back(NmeaLineParser::frame('$', "SDDPT," + fixed(depthAt(tick * kTickMs / 1000.0), 1) + ",0.0,"));
    }
}

std::string ScenarioSource::trackedTargetSentence(const ScenarioTarget& target, const ScenarioTrack& track,
                                                  int64_t utcMs) const
{
    // Range and true bearing from the own ship on the sphere, as the radar measures them.
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    const double lat1 = m_own.lat() * kRad;
    const double lat2 = track.lat() * kRad;
    const double dLon = (track.lon() - m_own.lon()) * kRad;
    const double a = std::sin((lat2 - lat1) / 2) * std::sin((lat2 - lat1) / 2)
        + std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    const double rangeNm = 2.0 * std::asin(std::sqrt(a)) * 6371008.8 / 1852.0;
    const double bearing = std::fmod(std::atan2(std::sin(dLon) * std::cos(lat2),
                                                std::cos(lat1) * std::sin(lat2)
                                                    - std::sin(lat1) * std::cos(lat2) * std::cos(dLon))
                                             / kRad
                                         + 360.0,
                                     360.0);
    const Utc t = civil(utcMs);
    char time[16];
    std::snprintf(time, sizeof time, "%02d%02d%02d.00", t.hour, t.minute, t.second);
    char number[8];
    std::snprintf(number, sizeof number, "%02u", target.mmsi);
    return NmeaLineParser::frame('$', std::string("RATTM,") + number + "," + fixed(rangeNm, 2) + "," +
                                          fixed(bearing, 1) + ",T," + fixed(track.speedKn(), 1) + "," +
                                          fixed(track.course(), 1) + ",T,,,N," + target.name + ",T,," + time + ",A");
}

void ScenarioSource::targetSentences(int64_t tick, int64_t utcMs, std::vector<std::string>& out)
{
#ifdef ECS_SCENARIO_AIS
    for (size_t i = 0; i < m_targets.size(); ++i) {
        // Spread over the reporting interval so that the targets do not all speak at once.
        const int64_t offset = static_cast<int64_t>(i * 37 + 5) % kAisPositionTicks;
        const ScenarioTarget& target = m_scenario.targets[i];
        const ScenarioTrack& track = m_targets[i];
        if (target.kind == ScenarioTargetKind::Arpa) {
            if (tick % kAisPositionTicks == offset) {
                out.push_back(trackedTargetSentence(target, track, utcMs));
            }
            continue;
        }
        if (target.kind == ScenarioTargetKind::Aton || target.kind == ScenarioTargetKind::VirtualAton) {
            // An AtoN reports every three minutes; here with the position reports' offset.
            if (tick % (kAisPositionTicks * 18) == offset) {
                ais::AidToNavigationReport aton;
                aton.mmsi = target.mmsi;
                aton.aidType = target.aidType;
                aton.name = target.name;
                aton.accuracy = true;
                aton.lon = static_cast<int32_t>(std::lround(track.lon() * 600000.0));
                aton.lat = static_cast<int32_t>(std::lround(track.lat() * 600000.0));
                aton.dimensions = {target.toBow, target.toStern, target.toPort, target.toStarboard};
                aton.epfd = 1;
                aton.second = static_cast<int>(utcMs / 1000 % 60);
                aton.virtualAid = target.kind == ScenarioTargetKind::VirtualAton;
                std::vector<std::string> sentences;
                if (ais::AisEncoder::encodeSentences(aton, sentences, 'A')) {
                    out.insert(out.end(), sentences.begin(), sentences.end());
                }
            }
            continue;
        }
        const bool sart = target.kind == ScenarioTargetKind::Sart;
        if (tick % kAisPositionTicks == offset) {
            ais::PositionReport report;
            report.messageType = 1;
            report.mmsi = target.mmsi;
            report.navStatus = sart ? 14 : target.navStatus;
            report.sog = static_cast<int>(std::min(1022L, std::lround(track.speedKn() * 10.0)));
            report.accuracy = true;
            report.lon = static_cast<int32_t>(std::lround(track.lon() * 600000.0));
            report.lat = static_cast<int32_t>(std::lround(track.lat() * 600000.0));
            report.cog = static_cast<int>(std::lround(track.course() * 10.0)) % 3600;
            report.heading = static_cast<int>(std::lround(track.course())) % 360;
            const double rot = track.rateOfTurn();
            const double rotAis = 4.733 * std::sqrt(std::fabs(rot));
            report.rot = static_cast<int>(std::min(126L, std::lround(rotAis))) * (rot < 0 ? -1 : 1);
            report.second = static_cast<int>(utcMs / 1000 % 60);
            std::vector<std::string> sentences;
            if (ais::AisEncoder::encodeSentences(report, sentences, 'A')) {
                out.insert(out.end(), sentences.begin(), sentences.end());
            }
        }
        if (!sart && tick % kAisStaticTicks == offset) {
            ais::StaticVoyageData data;
            data.mmsi = target.mmsi;
            data.imo = target.imo;
            data.callSign = target.callSign;
            data.shipName = target.name;
            data.shipType = target.shipType;
            data.dimensions = {target.toBow, target.toStern, target.toPort, target.toStarboard};
            data.epfd = 1;
            data.draught = static_cast<int>(std::lround(target.draughtM * 10.0));
            data.destination = target.destination;
            data.dte = false;
            // Expected to arrive an hour after the voyage starts.
            const Utc eta = civil(m_startUtcMs + 3600000);
            data.etaMonth = eta.month;
            data.etaDay = eta.day;
            data.etaHour = eta.hour;
            data.etaMinute = eta.minute;
            std::vector<std::string> sentences;
            if (ais::AisEncoder::encodeSentences(data, sentences, 'B', m_sequentialId)) {
                out.insert(out.end(), sentences.begin(), sentences.end());
            }
            m_sequentialId = (m_sequentialId + 1) % 10;
        }
    }
#else
    (void)tick;
    (void)utcMs;
#endif
}

} // namespace platform
