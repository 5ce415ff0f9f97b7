#include "nmea/NmeaRecords.h"

#include <cstdio>

#include "SentenceBuilder.h"

namespace vlmcommon::nmea::data {

namespace {

std::string twoDigits(int value, int high)
{
    if (value <= 0 || value > high) {
        return "00"; // not available
    }
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

} // namespace

std::string NmeaVSD::serialize() const
{
    SentenceBuilder sentence(address, "VSD");
    sentence.addInt(shipType, 0, 255);
    sentence.addFixed(maxDraught, 1, 0.0, 25.5);
    sentence.addInt(personsOnBoard, 0, 8191);
    sentence.addText(destination, 20);
    sentence.addText(etaTime, 9);
    sentence.addField(twoDigits(etaDay, 31));
    sentence.addField(twoDigits(etaMonth, 12));
    sentence.addInt(navStatus, 0, 15);
    sentence.addInt(regionalFlags, 0, 15);
    return sentence.finish();
}

} // namespace vlmcommon::nmea::data
