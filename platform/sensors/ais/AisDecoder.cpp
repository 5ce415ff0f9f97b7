#include "AisDecoder.h"

#include <algorithm>

namespace platform::ais {

namespace {

// Field reads over one payload. A read past the end marks the whole message failed, so a
// payload is either read whole or refused.
class Fields {
public:
    explicit Fields(const SixBitReader& bits)
        : m_bits(bits)
    {
    }
    int u(size_t offset, int width)
    {
        uint32_t v = 0;
        m_ok = m_bits.unsignedAt(offset, width, v) && m_ok;
        return static_cast<int>(v);
    }
    uint32_t u32(size_t offset, int width)
    {
        uint32_t v = 0;
        m_ok = m_bits.unsignedAt(offset, width, v) && m_ok;
        return v;
    }
    int32_t s(size_t offset, int width)
    {
        int32_t v = 0;
        m_ok = m_bits.signedAt(offset, width, v) && m_ok;
        return v;
    }
    bool flag(size_t offset) { return u(offset, 1) != 0; }
    std::string text(size_t offset, int characters, bool keepTrailingBlanks = false)
    {
        std::string v;
        m_ok = m_bits.textAt(offset, characters, v, keepTrailingBlanks) && m_ok;
        return v;
    }
    bool ok() const { return m_ok; }

private:
    const SixBitReader& m_bits;
    bool m_ok = true;
};

// Bits up to the end of the last field each type is read for; anything shorter is refused.
constexpr size_t kClassABits = 149;    // through RAIM
// Through DTE; many transmitters send 420 bits, which cut the destination's last character
// and the DTE flag, and those are read without them.
constexpr size_t kStaticVoyageBits = 423;
constexpr size_t kStaticVoyageShortBits = 420;
constexpr size_t kDestinationOffset = 302;
constexpr size_t kClassBBits = 148;    // through RAIM
constexpr size_t kClassBExtendedBits = 308; // through the assigned flag
constexpr size_t kStaticPartABits = 160;
constexpr size_t kStaticPartBBits = 162; // through the dimensions
constexpr size_t kBaseStationBits = 149;   // through RAIM
constexpr size_t kSarAircraftBits = 148;   // through RAIM
constexpr size_t kAidToNavigationBits = 271; // through the assigned flag
constexpr size_t kAidNameExtension = 272;

void readClassB(Fields& f, PositionReport& p)
{
    p.sog = f.u(46, 10);
    p.accuracy = f.flag(56);
    p.lon = f.s(57, 28);
    p.lat = f.s(85, 27);
    p.cog = f.u(112, 12);
    p.heading = f.u(124, 9);
    p.second = f.u(133, 6);
}

Dimensions readDimensions(Fields& f, size_t offset)
{
    Dimensions d;
    d.toBow = f.u(offset, 9);
    d.toStern = f.u(offset + 9, 9);
    d.toPort = f.u(offset + 18, 6);
    d.toStarboard = f.u(offset + 24, 6);
    return d;
}

} // namespace

AisDecoder::AisDecoder(AisAssembler::Clock clock, int64_t timeoutMs)
    : m_assembler(std::move(clock), timeoutMs)
{
}

AisOutcome AisDecoder::decode(const SixBitReader& bits, AisMessage& out)
{
    Fields f(bits);
    const int type = f.u(0, 6);
    if (!f.ok()) {
        return AisOutcome::TooShort;
    }
    const size_t n = bits.bitCount();
    switch (type) {
    case 1:
    case 2:
    case 3: {
        if (n < kClassABits) {
            return AisOutcome::TooShort;
        }
        PositionReport p;
        p.messageType = type;
        p.repeat = f.u(6, 2);
        p.mmsi = f.u32(8, 30);
        p.navStatus = f.u(38, 4);
        p.rot = f.s(42, 8);
        p.sog = f.u(50, 10);
        p.accuracy = f.flag(60);
        p.lon = f.s(61, 28);
        p.lat = f.s(89, 27);
        p.cog = f.u(116, 12);
        p.heading = f.u(128, 9);
        p.second = f.u(137, 6);
        p.maneuver = f.u(143, 2);
        p.raim = f.flag(148);
        if (bits.has(149, 19)) {
            p.radio = f.u32(149, 19);
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = p;
        return AisOutcome::Decoded;
    }
    case 5: {
        if (n < kStaticVoyageShortBits) {
            return AisOutcome::TooShort;
        }
        StaticVoyageData v;
        v.repeat = f.u(6, 2);
        v.mmsi = f.u32(8, 30);
        v.aisVersion = f.u(38, 2);
        v.imo = f.u32(40, 30);
        v.callSign = f.text(70, 7);
        v.shipName = f.text(112, 20);
        v.shipType = f.u(232, 8);
        v.dimensions = readDimensions(f, 240);
        v.epfd = f.u(270, 4);
        v.etaMonth = f.u(274, 4);
        v.etaDay = f.u(278, 5);
        v.etaHour = f.u(283, 5);
        v.etaMinute = f.u(288, 6);
        v.draught = f.u(294, 8);
        // Whole characters only: a cut one would be made up from bits that were not sent.
        v.destination = f.text(kDestinationOffset, static_cast<int>(std::min<size_t>((n - kDestinationOffset) / 6, 20)));
        if (n >= kStaticVoyageBits) {
            v.dte = f.flag(422);
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = v;
        return AisOutcome::Decoded;
    }
    case 18: {
        if (n < kClassBBits) {
            return AisOutcome::TooShort;
        }
        PositionReport p;
        p.messageType = 18;
        p.repeat = f.u(6, 2);
        p.mmsi = f.u32(8, 30);
        readClassB(f, p);
        p.regional = f.u(139, 2);
        p.cs = f.flag(141);
        p.display = f.flag(142);
        p.dsc = f.flag(143);
        p.band = f.flag(144);
        p.msg22 = f.flag(145);
        p.assigned = f.flag(146);
        p.raim = f.flag(147);
        if (bits.has(148, 20)) {
            p.radio = f.u32(148, 20);
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = p;
        return AisOutcome::Decoded;
    }
    case 19: {
        if (n < kClassBExtendedBits) {
            return AisOutcome::TooShort;
        }
        ClassBExtendedReport x;
        PositionReport& p = x.position;
        p.messageType = 19;
        p.repeat = f.u(6, 2);
        p.mmsi = f.u32(8, 30);
        readClassB(f, p);
        p.regional = f.u(139, 4);
        x.shipName = f.text(143, 20);
        x.shipType = f.u(263, 8);
        x.dimensions = readDimensions(f, 271);
        x.epfd = f.u(301, 4);
        p.raim = f.flag(305);
        x.dte = f.flag(306);
        p.assigned = f.flag(307);
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = x;
        return AisOutcome::Decoded;
    }
    case 24: {
        StaticDataReport r;
        r.repeat = f.u(6, 2);
        r.mmsi = f.u32(8, 30);
        r.part = f.u(38, 2);
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        if (r.part == 0) {
            if (n < kStaticPartABits) {
                return AisOutcome::TooShort;
            }
            r.shipName = f.text(40, 20);
        } else if (r.part == 1) {
            if (n < kStaticPartBBits) {
                return AisOutcome::TooShort;
            }
            r.shipType = f.u(40, 8);
            r.vendorId = f.text(48, 3);
            r.model = f.u(66, 4);
            r.serial = f.u32(70, 20);
            r.callSign = f.text(90, 7);
            if (r.isAuxiliary()) {
                r.mothershipMmsi = f.u32(132, 30);
            } else {
                r.dimensions = readDimensions(f, 132);
            }
            if (bits.has(162, 4)) {
                r.epfd = f.u(162, 4);
            }
        } else {
            return AisOutcome::Unsupported; // parts C and D are not defined
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = r;
        return AisOutcome::Decoded;
    }
    case 4: {
        if (n < kBaseStationBits) {
            return AisOutcome::TooShort;
        }
        BaseStationReport b;
        b.repeat = f.u(6, 2);
        b.mmsi = f.u32(8, 30);
        b.year = f.u(38, 14);
        b.month = f.u(52, 4);
        b.day = f.u(56, 5);
        b.hour = f.u(61, 5);
        b.minute = f.u(66, 6);
        b.second = f.u(72, 6);
        b.accuracy = f.flag(78);
        b.lon = f.s(79, 28);
        b.lat = f.s(107, 27);
        b.epfd = f.u(134, 4);
        b.raim = f.flag(148);
        if (bits.has(149, 19)) {
            b.radio = f.u32(149, 19);
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = b;
        return AisOutcome::Decoded;
    }
    case 9: {
        if (n < kSarAircraftBits) {
            return AisOutcome::TooShort;
        }
        SarAircraftReport a;
        a.repeat = f.u(6, 2);
        a.mmsi = f.u32(8, 30);
        a.altitude = f.u(38, 12);
        a.sog = f.u(50, 10);
        a.accuracy = f.flag(60);
        a.lon = f.s(61, 28);
        a.lat = f.s(89, 27);
        a.cog = f.u(116, 12);
        a.second = f.u(128, 6);
        a.regional = f.u(134, 8);
        a.dte = f.flag(142);
        a.assigned = f.flag(146);
        a.raim = f.flag(147);
        if (bits.has(148, 20)) {
            a.radio = f.u32(148, 20);
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = a;
        return AisOutcome::Decoded;
    }
    case 21: {
        if (n < kAidToNavigationBits) {
            return AisOutcome::TooShort;
        }
        AidToNavigationReport a;
        a.repeat = f.u(6, 2);
        a.mmsi = f.u32(8, 30);
        a.aidType = f.u(38, 5);
        // The blanks of a full twenty-character name may go on into the extension.
        a.name = f.text(43, 20, true);
        a.accuracy = f.flag(163);
        a.lon = f.s(164, 28);
        a.lat = f.s(192, 27);
        a.dimensions = readDimensions(f, 219);
        a.epfd = f.u(249, 4);
        a.second = f.u(253, 6);
        a.offPosition = f.flag(259);
        a.regional = f.u(260, 8);
        a.raim = f.flag(268);
        a.virtualAid = f.flag(269);
        a.assigned = f.flag(270);
        // The name goes on in whole characters after the fixed part, but only a name that
        // fills its twenty characters has a continuation; a shorter one ended at its '@'.
        const size_t extension = n > kAidNameExtension ? (n - kAidNameExtension) / 6 : 0;
        if (extension > 0 && a.name.size() == 20) {
            a.name += f.text(kAidNameExtension, static_cast<int>(std::min<size_t>(extension, 14)), true);
        }
        while (!a.name.empty() && a.name.back() == ' ') {
            a.name.pop_back();
        }
        if (!f.ok()) {
            return AisOutcome::TooShort;
        }
        out = a;
        return AisOutcome::Decoded;
    }
    default:
        return AisOutcome::Unsupported;
    }
}

AisOutcome AisDecoder::decodePayload(std::string_view armoured, int fillBits, AisMessage& out)
{
    if (armoured.empty()) {
        return AisOutcome::BadPayload;
    }
    SixBitReader bits;
    if (!bits.load(armoured, fillBits)) {
        return fillBits < 0 || fillBits > 5 ? AisOutcome::BadFillBits : AisOutcome::BadPayload;
    }
    return decode(bits, out);
}

AisOutcome AisDecoder::push(std::string_view sentence, Decoded& out)
{
    const uint64_t droppedBefore = m_assembler.droppedCount();
    // The payload buffer is kept from sentence to sentence: no allocation on the hot path.
    AisAssembler::Payload& payload = m_payload;
    AisOutcome outcome = m_assembler.push(sentence, payload);
    if (outcome == AisOutcome::Decoded) {
        outcome = decode(payload.bits, out.message);
        if (outcome == AisOutcome::Decoded) {
            out.ownShip = payload.ownShip;
            out.channel = payload.channel;
        }
    }
    ++m_counts[static_cast<size_t>(outcome)];
    m_counts[static_cast<size_t>(AisOutcome::IncompleteDropped)] += m_assembler.droppedCount() - droppedBefore;
    return outcome;
}

uint64_t AisDecoder::count(AisOutcome outcome) const
{
    const auto i = static_cast<size_t>(outcome);
    return i < m_counts.size() ? m_counts[i] : 0;
}

void AisDecoder::resetCounts() { m_counts.fill(0); }

} // namespace platform::ais
