#include "AisAssembler.h"

#include "NmeaChecksum.h"

#include <chrono>

namespace platform::ais {

namespace {

// NMEA 0183 caps a sentence at 82 characters with its framing and checksum.
constexpr size_t kMaxSentence = 82;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool validPayloadText(std::string_view payload)
{
    for (char c : payload) {
        if (SixBitReader::dearmour(c) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

AisAssembler::AisAssembler(Clock clock, int64_t timeoutMs)
    : m_clock(std::move(clock))
    , m_timeoutMs(timeoutMs)
{
}

int64_t AisAssembler::now() const
{
    if (m_clock) {
        return m_clock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int AisAssembler::expire()
{
    if (m_pending.empty()) {
        return 0;
    }
    const int64_t t = now();
    int given = 0;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (t - it->second.startedMs > m_timeoutMs) {
            it = m_pending.erase(it);
            ++given;
        } else {
            ++it;
        }
    }
    m_dropped += static_cast<uint64_t>(given);
    return given;
}

AisOutcome AisAssembler::push(std::string_view sentence, Payload& out)
{
    expire();
    while (!sentence.empty() && (sentence.back() == '\n' || sentence.back() == '\r')) {
        sentence.remove_suffix(1);
    }
    if (sentence.size() < 2 || sentence.size() > kMaxSentence || sentence.front() != '!') {
        return AisOutcome::BadFraming;
    }
    // Checksum: "*hh" closes the sentence and covers everything between '!' and '*'.
    const size_t star = sentence.size() >= 3 ? sentence.size() - 3 : std::string_view::npos;
    if (star == std::string_view::npos || sentence[star] != '*') {
        return AisOutcome::BadChecksum;
    }
    const int high = nmea::hexDigit(sentence[star + 1]);
    const int low = nmea::hexDigit(sentence[star + 2]);
    const unsigned sum = nmea::checksum(sentence.substr(1, star - 1));
    if (high < 0 || low < 0 || static_cast<unsigned>(high * 16 + low) != sum) {
        return AisOutcome::BadChecksum;
    }
    const std::string_view body = sentence.substr(1, star - 1);

    std::string_view fields[7];
    size_t count = 0;
    size_t start = 0;
    for (size_t i = 0; i <= body.size(); ++i) {
        if (i == body.size() || body[i] == ',') {
            if (count == 7) {
                return AisOutcome::BadFraming;
            }
            fields[count++] = body.substr(start, i - start);
            start = i + 1;
        }
    }
    if (count != 7) {
        return AisOutcome::BadFraming;
    }
    const std::string_view address = fields[0];
    if (address.size() != 5 || address.substr(2, 2) != "VD" || (address[4] != 'M' && address[4] != 'O')) {
        return AisOutcome::BadFraming;
    }
    const bool ownShip = address[4] == 'O';

    const std::string_view total = fields[1];
    const std::string_view number = fields[2];
    const std::string_view seq = fields[3];
    const std::string_view channel = fields[4];
    if (total.size() != 1 || number.size() != 1 || !isDigit(total[0]) || !isDigit(number[0]) || total[0] == '0'
        || number[0] == '0' || number[0] > total[0] || seq.size() > 1 || (seq.size() == 1 && !isDigit(seq[0]))
        || channel.size() > 1
        || (channel.size() == 1 && channel[0] != 'A' && channel[0] != 'B' && channel[0] != '1' && channel[0] != '2')) {
        return AisOutcome::BadFragment;
    }
    const int fragments = total[0] - '0';
    const int fragment = number[0] - '0';
    const char channelChar = channel.empty() ? '\0' : channel[0];
    const Key key{channelChar, seq.empty() ? '\0' : seq[0]};

    const std::string_view payload = fields[5];
    const std::string_view fill = fields[6];
    auto dropPending = [&]() {
        if (m_pending.erase(key) != 0) {
            ++m_dropped;
        }
    };
    if (payload.empty() || !validPayloadText(payload)) {
        if (fragments > 1) {
            dropPending();
        }
        return AisOutcome::BadPayload;
    }
    // Fill bits pad the last fragment only; elsewhere they would shift every later bit.
    if (fill.size() != 1 || fill[0] < '0' || fill[0] > '5' || (fragment < fragments && fill[0] != '0')) {
        if (fragments > 1) {
            dropPending();
        }
        return AisOutcome::BadFillBits;
    }
    const int fillBits = fill[0] - '0';

    if (fragments == 1) {
        out.ownShip = ownShip;
        out.channel = channelChar;
        return out.bits.load(payload, fillBits) ? AisOutcome::Decoded : AisOutcome::BadFillBits;
    }

    if (fragment == 1) {
        dropPending(); // an unfinished message under the same key is given up
        Partial partial;
        partial.total = fragments;
        partial.next = 2;
        partial.ownShip = ownShip;
        partial.channel = channelChar;
        partial.startedMs = now();
        partial.payload.assign(payload.data(), payload.size());
        m_pending.emplace(key, std::move(partial));
        return AisOutcome::Pending;
    }

    const auto it = m_pending.find(key);
    if (it == m_pending.end() || it->second.total != fragments || it->second.next != fragment
        || it->second.ownShip != ownShip) {
        dropPending();
        return AisOutcome::OrphanFragment;
    }
    Partial& partial = it->second;
    partial.payload.append(payload.data(), payload.size());
    if (fragment < fragments) {
        ++partial.next;
        return AisOutcome::Pending;
    }
    out.ownShip = partial.ownShip;
    out.channel = partial.channel;
    const bool loaded = out.bits.load(partial.payload, fillBits);
    m_pending.erase(it);
    return loaded ? AisOutcome::Decoded : AisOutcome::BadFillBits;
}

} // namespace platform::ais
