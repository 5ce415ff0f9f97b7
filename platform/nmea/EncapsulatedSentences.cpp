#include "EncapsulatedSentences.h"

#include "SentenceBuilder.h"
#include "ais/SixBitWriter.h"

namespace vlmcommon::nmea {

size_t EncapsulatedSentences::textLimit(int messageId)
{
    switch (messageId) {
    case 12:
        return 156; // 936 bits after the addressed safety header
    case 14:
        return 161; // 966 bits after the broadcast safety header
    case 6:
        return 153; // 920 bits of addressed binary data
    case 8:
        return 158; // 952 bits of broadcast binary data
    default:
        return 0;
    }
}

std::string EncapsulatedSentences::build(const std::string& address, const std::string& formatter,
                                         uint8_t sequentialId, const std::vector<std::string>& fields, int messageId,
                                         const std::string& text)
{
    const size_t limit = textLimit(messageId);
    if (limit == 0 || sequentialId > 3) {
        return {};
    }
    const std::string sent = text.size() > limit ? text.substr(0, limit) : text;
    platform::ais::SixBitWriter writer;
    writer.putText(sent, static_cast<int>(sent.size()));
    if (!writer.ok()) {
        return {};
    }
    std::string payload;
    int fillBits = 0;
    writer.armour(payload, fillBits);

    // The characters of one sentence that are not payload: "!ttFFF,t,n,s", the fields, the
    // payload's comma, ",f", "*hh" and CR LF.
    size_t fixed = address.size() + formatter.size() + 6 + 1 + 2 + 5;
    for (const std::string& field : fields) {
        fixed += 1 + field.size();
    }
    if (fixed >= SentenceBuilder::kMaxLength) {
        return {};
    }
    const size_t perSentence = SentenceBuilder::kMaxLength - fixed;
    const size_t total = payload.empty() ? 1 : (payload.size() + perSentence - 1) / perSentence;
    if (total > 9) {
        return {};
    }
    std::string out;
    for (size_t number = 1; number <= total; ++number) {
        SentenceBuilder sentence(address, formatter);
        sentence.addField(std::to_string(total));
        sentence.addField(std::to_string(number));
        sentence.addField(std::to_string(sequentialId));
        for (const std::string& field : fields) {
            sentence.addField(field);
        }
        sentence.addField(payload.substr((number - 1) * perSentence, perSentence));
        sentence.addField(std::to_string(number == total ? fillBits : 0));
        const std::string line = sentence.finish();
        if (line.empty()) {
            return {};
        }
        out += line;
    }
    return out;
}

} // namespace vlmcommon::nmea
