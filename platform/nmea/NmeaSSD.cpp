#include "nmea/NmeaRecords.h"

#include "SentenceBuilder.h"

namespace vlmcommon::nmea::data {

std::string NmeaSSD::serialize() const
{
    SentenceBuilder sentence(address, "SSD");
    sentence.addText(callSign, 7);
    sentence.addText(name, 20);
    sentence.addInt(refA, 0, 511);
    sentence.addInt(refB, 0, 511);
    sentence.addInt(refC, 0, 63);
    sentence.addInt(refD, 0, 63);
    sentence.addText(std::string(1, dteFlag == '0' ? '0' : '1'), 1);
    sentence.addText(sourceId, 2);
    return sentence.finish();
}

} // namespace vlmcommon::nmea::data
