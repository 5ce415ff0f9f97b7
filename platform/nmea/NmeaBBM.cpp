#include "nmea/NmeaRecords.h"

#include <atomic>

#include "EncapsulatedSentences.h"

namespace vlmcommon::nmea::data {

namespace {
std::atomic<unsigned> bbmRecords{0};
}

NmeaBBM::NmeaBBM() : sequentialId(static_cast<uint8_t>(bbmRecords.fetch_add(1) % 4u)) {}

std::string NmeaBBM::serialize() const
{
    if (channel < 0 || channel > 3) {
        return {};
    }
    return EncapsulatedSentences::build(address, "BBM", sequentialId,
                                        {std::to_string(channel), std::to_string(messageId)}, messageId, text);
}

} // namespace vlmcommon::nmea::data
