/*
 * Generates a day of logbook records by formula, without random numbers or a clock, so the same
 * options give the same records. seedDay runs three transactions in turn: the track, the raw
 * sentences, then the alerts together with the settings. Record times count from dayStartMs. Each
 * non-zero result of seed raises a counter, and the counters are added to, not reset.
 */
#include "logbook/LogbookDaySeeder.h"

#include <cmath>
#include <string>

#include "logbook/LogbookStandIn.h"

namespace platform {

namespace {

// 60 nautical miles of 1852 m.
constexpr double kMetresPerDegreeLat = 111120.0;
constexpr char kPriorities[] = {'C', 'W', 'A', 'E'};
constexpr char kStates[] = {'N', 'O', 'A', 'U', 'S', 'V'};
const char* const kSentences[] = {"$GPRMC,120000.00,A,5418.000,N,01009.000,E,9.7,63.0,070324,,,A*6B",
                                  "$HEHDT,63.2,T*1F", "$SDDPT,14.2,0.5*5A", "$GPGGA,120000.00,5418.000,N,01009.000,E,1,09,0.9,5.0,M,,,,*3C"};

} // namespace

bool LogbookDaySeeder::seedDay(LogbookStandIn& logbook, const Options& options, Counts& counts)
{
    const double cog = 63.0;
    // One step of the track is one second, so this is also the distance in metres covered per
    // step.
    const double sogMs = 5.0; // 9.7 kn
    bool ok = logbook.seedInOneTransaction([&] {
        double lat = options.startLat;
        double lon = options.startLon;
        for (uint32_t s = 0; s < options.seconds; ++s) {
            LogRecordTrack record;
            record.time = options.dayStartMs + static_cast<uint64_t>(s) * 1000u;
            // A gentle weave about the course; a few gaps without a fix.
            const double course = cog + 20.0 * std::sin(s / 900.0);
            // Dead reckoning on a course that swings between 43 and 83 degrees: the cosine gives
            // the way north, the sine the way east. A degree of longitude shrinks with the cosine
            // of the latitude, to about 64.8 km at 54.3 degrees, so the eastward step is divided
            // by that smaller length.
            lat += sogMs * std::cos(course * M_PI / 180.0) / kMetresPerDegreeLat;
            lon += sogMs * std::sin(course * M_PI / 180.0) / (kMetresPerDegreeLat * std::cos(lat * M_PI / 180.0));
            // One second in each hour, first at s = 1800, has no position. lat and lon still
            // advance, so the track resumes further along and not where it broke off.
            if (s % 3600 != 1800) {
                record.lat = lat;
                record.lon = lon;
            }
            record.navMode = s % 7200 < 7000 ? 'A' : 'D';
            record.hdop = 0.9;
            record.cog = course;
            record.sog = sogMs;
            record.stw = sogMs * 0.96;
            record.hdg = course + 1.5;
            record.depth = 14.0 + 6.0 * std::sin(s / 1300.0);
            if (logbook.seed(record) != 0) {
                ++counts.track;
            }
        }
    });
    // The call stands before && ok, so this transaction runs even when the earlier one failed, and
    // one failure is enough to return false.
    ok = logbook.seedInOneTransaction([&] {
             const uint32_t perSecond = options.sentencesPerSecond;
             // Testing perSecond here lets a rate of 0 skip the loop over the day.
             for (uint32_t s = 0; s < options.seconds && perSecond > 0; ++s) {
                 for (uint32_t k = 0; k < perSecond; ++k) {
                     LogRecordRawSensorData raw;
                     // Spreads the sentences over the second: 20 of them are 50 ms apart, from 0
                     // to 950. The division rounds down, so the times stay within their own
                     // second.
                     raw.time = options.dayStartMs + static_cast<uint64_t>(s) * 1000u + k * (1000u / perSecond);
                     raw.sensorId = k % 2 == 0 ? "gnss-1" : "gyro-1";
                     raw.sensorName = k % 2 == 0 ? "GNSS 1" : "Gyro 1";
                     raw.sensorPriority = k % 2;
                     raw.sensorActive = true;
                     // Keeps step with the sentence index: 1 gets 7, 2 gets 10, and 0 and 3 get 0.
                     raw.dataType = static_cast<int32_t>(k % 4 == 1 ? 7 : (k % 4 == 2 ? 10 : 0));
                     raw.content = kSentences[k % 4];
                     if (logbook.seed(raw) != 0) {
                         ++counts.sentences;
                     }
                 }
             }
         }) && ok;
    ok = logbook.seedInOneTransaction([&] {
             // An interval of 0 switches the alerts off; without the test s would never advance.
             // The default options give 86400 / 600 = 144 alerts.
             for (uint32_t s = 0, n = 0; options.alertEveryS > 0 && s < options.seconds; s += options.alertEveryS, ++n) {
                 LogRecordAlarm alarm;
                 alarm.time = options.dayStartMs + static_cast<uint64_t>(s) * 1000u + 500u;
                 // Every fifth alert, from n = 4 on, carries -999.0 in both coordinates instead of
                 // a position.
                 alarm.lat = n % 5 == 4 ? -999.0 : options.startLat + 0.002 * n;
                 alarm.lon = n % 5 == 4 ? -999.0 : options.startLon + 0.004 * n;
                 alarm.alertId = static_cast<uint16_t>(100 + n % 40);
                 alarm.category = n % 3 == 0 ? 'A' : 'B';
                 alarm.priority = kPriorities[n % 4];
                 alarm.state = kStates[n % 6];
                 alarm.description = "Alert " + std::to_string(alarm.alertId);
                 if (logbook.seed(alarm) != 0) {
                     ++counts.alerts;
                 }
             }
             for (uint32_t s = 0, n = 0; options.settingsEveryS > 0 && s < options.seconds;
                  s += options.settingsEveryS, ++n) {
                 LogRecordSettingsChanged changed;
                 LogRecordSettingsActual actual;
                 // The casts give both branches one type, which the conditional operator needs
                 // here, and let the assignments below serve either record.
                 LogRecordSettings& record = n == 0 ? static_cast<LogRecordSettings&>(actual)
                                                    : static_cast<LogRecordSettings&>(changed);
                 record.time = options.dayStartMs + static_cast<uint64_t>(s) * 1000u;
                 // Grows from 7.5 to 7.94 over the 45 records of the default options.
                 record.currentDraught = 7.5 + 0.01 * n;
                 record.safetyContour = 10.0;
                 record.safetyDepth = 12.0;
                 record.scale = 25000 + static_cast<int32_t>(n % 4) * 5000;
                 record.palette = static_cast<int16_t>(n % 3);
                 record.orientation = static_cast<uint16_t>(n % 4);
                 record.hazardDetectionTime = 390;
                 record.ais = true;
                 record.radarImage = n % 2 == 0;
                 if (logbook.seed(record) != 0) {
                     ++counts.settings;
                 }
             }
         }) && ok;
    return ok;
}

} // namespace platform
