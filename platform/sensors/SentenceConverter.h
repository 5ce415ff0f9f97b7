#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "sensors/NmeaLine.h"
#include "sensors/SensorRecords.h"

namespace platform {

// Turns a framed sentence into the sensor manager's records (one sentence may give several:
// RMC gives position, course and speed, and date). A sentence whose checksum failed is still
// converted, with crcValid false, so that the receiver's own check is exercised.
class SentenceConverter {
public:
    using Records = std::vector<std::shared_ptr<velmora::sensors::SensorData>>;

    // Appends to `out`; answers None, or why nothing was made (out then unchanged).
    static LineFault convert(const NmeaLine& line, int64_t receivedMs, Records& out);

    // The sensor type whose sensors take this formatter, or -1 for formatters not converted.
    static int sensorTypeOf(const NmeaLine& line);

    // Milliseconds since 1970 for a UTC calendar day.
    static int64_t utcMs(int year, int month, int day, int64_t msOfDay);
    // "hhmmss[.ss]" as milliseconds of the day; -1 when malformed.
    static int64_t parseTimeOfDay(std::string_view field);
};

} // namespace platform
