#include "nmea/NmeaRecords.h"

#include <cstdio>
#include <ctime>

#include "SentenceBuilder.h"

namespace vlmcommon::nmea::data {

void NmeaEVE::setTime(std::chrono::system_clock::time_point t)
{
    const auto centis = std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count() / 10;
    const std::time_t seconds = static_cast<std::time_t>(centis / 100);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%02d.%02d", utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(centis % 100));
    time = buffer;
}

std::string NmeaEVE::serialize() const
{
    SentenceBuilder sentence(address, "EVE");
    sentence.addText(time, 9);
    sentence.addText(tagCode, 10);
    sentence.addText(description, 80);
    return sentence.finish();
}

} // namespace vlmcommon::nmea::data
