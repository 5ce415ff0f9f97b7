#include "nmea/NmeaRecords.h"

#include <atomic>

#include "EncapsulatedSentences.h"

namespace vlmcommon::nmea::data {

namespace {
std::atomic<unsigned> abmRecords{0};
}

NmeaABM::NmeaABM() : sequentialId(static_cast<uint8_t>(abmRecords.fetch_add(1) % 4u)) {}

std::string NmeaABM::serialize() const
{
    if (destinationMmsi == 0 || destinationMmsi > 999999999u || channel < 0 || channel > 3) {
        return {};
    }
    // The transponder asks for the acknowledgement of every addressed message itself (message 7
    // or 13); the sentence has no field for ackRequired.
    return EncapsulatedSentences::build(address, "ABM", sequentialId,
                                        {std::to_string(destinationMmsi), std::to_string(channel),
                                         std::to_string(messageId)},
                                        messageId, text);
}

} // namespace vlmcommon::nmea::data
