#include "AisEncoder.h"

#include "NmeaChecksum.h"

#include <cstdio>

#include "SixBitWriter.h"

namespace platform::ais {

namespace {

void putHeader(SixBitWriter& w, int type, int repeat, uint32_t mmsi)
{
    w.putUnsigned(static_cast<uint32_t>(type), 6);
    w.putUnsigned(static_cast<uint32_t>(repeat), 2);
    w.putUnsigned(mmsi, 30);
}

void putU(SixBitWriter& w, int64_t value, int width) { w.putUnsigned(value, width); }

void putDimensions(SixBitWriter& w, const Dimensions& d)
{
    putU(w, d.toBow, 9);
    putU(w, d.toStern, 9);
    putU(w, d.toPort, 6);
    putU(w, d.toStarboard, 6);
}

void putClassBMotion(SixBitWriter& w, const PositionReport& p)
{
    w.putUnsigned(0, 8); // regional reserved
    putU(w, p.sog, 10);
    w.putUnsigned(p.accuracy ? 1 : 0, 1);
    w.putSigned(p.lon, 28);
    w.putSigned(p.lat, 27);
    putU(w, p.cog, 12);
    putU(w, p.heading, 9);
    putU(w, p.second, 6);
}

struct Writer {
    SixBitWriter& w;
    std::string& error;

    bool operator()(const PositionReport& p) const
    {
        if (p.messageType >= 1 && p.messageType <= 3) {
            putHeader(w, p.messageType, p.repeat, p.mmsi);
            putU(w, p.navStatus, 4);
            w.putSigned(p.rot, 8);
            putU(w, p.sog, 10);
            w.putUnsigned(p.accuracy ? 1 : 0, 1);
            w.putSigned(p.lon, 28);
            w.putSigned(p.lat, 27);
            putU(w, p.cog, 12);
            putU(w, p.heading, 9);
            putU(w, p.second, 6);
            putU(w, p.maneuver, 2);
            w.putUnsigned(0, 3);
            w.putUnsigned(p.raim ? 1 : 0, 1);
            w.putUnsigned(p.radio, 19);
            return true;
        }
        if (p.messageType == 18) {
            putHeader(w, 18, p.repeat, p.mmsi);
            putClassBMotion(w, p);
            putU(w, p.regional, 2);
            w.putUnsigned(p.cs, 1);
            w.putUnsigned(p.display, 1);
            w.putUnsigned(p.dsc, 1);
            w.putUnsigned(p.band, 1);
            w.putUnsigned(p.msg22, 1);
            w.putUnsigned(p.assigned, 1);
            w.putUnsigned(p.raim, 1);
            w.putUnsigned(p.radio, 20);
            return true;
        }
        error = "position report of type " + std::to_string(p.messageType) + " (1, 2, 3 or 18 expected)";
        return false;
    }

    bool operator()(const StaticVoyageData& v) const
    {
        putHeader(w, 5, v.repeat, v.mmsi);
        putU(w, v.aisVersion, 2);
        w.putUnsigned(v.imo, 30);
        w.putText(v.callSign, 7);
        w.putText(v.shipName, 20);
        putU(w, v.shipType, 8);
        putDimensions(w, v.dimensions);
        putU(w, v.epfd, 4);
        putU(w, v.etaMonth, 4);
        putU(w, v.etaDay, 5);
        putU(w, v.etaHour, 5);
        putU(w, v.etaMinute, 6);
        putU(w, v.draught, 8);
        w.putText(v.destination, 20);
        w.putUnsigned(v.dte ? 1 : 0, 1);
        w.putUnsigned(0, 1);
        return true;
    }

    bool operator()(const StaticDataReport& r) const
    {
        putHeader(w, 24, r.repeat, r.mmsi);
        putU(w, r.part, 2);
        if (r.part == 0) {
            w.putText(r.shipName, 20);
            return true;
        }
        if (r.part != 1) {
            error = "static data part " + std::to_string(r.part) + " (0 or 1 expected)";
            return false;
        }
        putU(w, r.shipType, 8);
        w.putText(r.vendorId, 3);
        putU(w, r.model, 4);
        w.putUnsigned(r.serial, 20);
        w.putText(r.callSign, 7);
        if (r.isAuxiliary()) {
            w.putUnsigned(r.mothershipMmsi, 30);
        } else {
            putDimensions(w, r.dimensions);
        }
        putU(w, r.epfd, 4);
        w.putUnsigned(0, 2);
        return true;
    }

    bool operator()(const ClassBExtendedReport& x) const
    {
        const PositionReport& p = x.position;
        putHeader(w, 19, p.repeat, p.mmsi);
        putClassBMotion(w, p);
        putU(w, p.regional, 4);
        w.putText(x.shipName, 20);
        putU(w, x.shipType, 8);
        putDimensions(w, x.dimensions);
        putU(w, x.epfd, 4);
        w.putUnsigned(p.raim, 1);
        w.putUnsigned(x.dte, 1);
        w.putUnsigned(p.assigned, 1);
        w.putUnsigned(0, 4);
        return true;
    }

    bool operator()(const BaseStationReport& b) const
    {
        putHeader(w, 4, b.repeat, b.mmsi);
        putU(w, b.year, 14);
        putU(w, b.month, 4);
        putU(w, b.day, 5);
        putU(w, b.hour, 5);
        putU(w, b.minute, 6);
        putU(w, b.second, 6);
        w.putUnsigned(b.accuracy ? 1 : 0, 1);
        w.putSigned(b.lon, 28);
        w.putSigned(b.lat, 27);
        putU(w, b.epfd, 4);
        w.putUnsigned(0, 10);
        w.putUnsigned(b.raim ? 1 : 0, 1);
        w.putUnsigned(b.radio, 19);
        return true;
    }

    bool operator()(const SarAircraftReport& a) const
    {
        putHeader(w, 9, a.repeat, a.mmsi);
        putU(w, a.altitude, 12);
        putU(w, a.sog, 10);
        w.putUnsigned(a.accuracy ? 1 : 0, 1);
        w.putSigned(a.lon, 28);
        w.putSigned(a.lat, 27);
        putU(w, a.cog, 12);
        putU(w, a.second, 6);
        putU(w, a.regional, 8);
        w.putUnsigned(a.dte ? 1 : 0, 1);
        w.putUnsigned(0, 3);
        w.putUnsigned(a.assigned ? 1 : 0, 1);
        w.putUnsigned(a.raim ? 1 : 0, 1);
        w.putUnsigned(a.radio, 20);
        return true;
    }

    bool operator()(const AidToNavigationReport& n) const
    {
        if (n.name.size() > 34) {
            error = "AtoN name of " + std::to_string(n.name.size()) + " characters (34 at most)";
            return false;
        }
        putHeader(w, 21, n.repeat, n.mmsi);
        putU(w, n.aidType, 5);
        w.putText(n.name.substr(0, 20), 20);
        w.putUnsigned(n.accuracy ? 1 : 0, 1);
        w.putSigned(n.lon, 28);
        w.putSigned(n.lat, 27);
        putDimensions(w, n.dimensions);
        putU(w, n.epfd, 4);
        putU(w, n.second, 6);
        w.putUnsigned(n.offPosition ? 1 : 0, 1);
        putU(w, n.regional, 8);
        w.putUnsigned(n.raim ? 1 : 0, 1);
        w.putUnsigned(n.virtualAid ? 1 : 0, 1);
        w.putUnsigned(n.assigned ? 1 : 0, 1);
        w.putUnsigned(0, 1);
        if (n.name.size() > 20) {
            const std::string extension = n.name.substr(20);
            w.putText(extension, static_cast<int>(extension.size()));
        }
        return true;
    }
};

} // namespace

std::string AisEncoder::checksum(const std::string& body)
{
    return nmea::checksumText(body);
}

bool AisEncoder::encodePayload(const AisMessage& message, std::string& payload, int& fillBits, std::string* error)
{
    SixBitWriter w;
    std::string reason;
    const bool known = std::visit(Writer{w, reason}, message);
    if (!known || !w.ok()) {
        if (error) {
            *error = known ? w.error() : reason;
        }
        payload.clear();
        fillBits = 0;
        return false;
    }
    w.armour(payload, fillBits);
    return true;
}

bool AisEncoder::encodeSentences(const AisMessage& message, std::vector<std::string>& out, char channel, int seqId,
                                 bool ownShip, std::string* error)
{
    out.clear();
    if (channel != 'A' && channel != 'B') {
        if (error) {
            *error = std::string("channel '") + channel + "' (A or B expected)";
        }
        return false;
    }
    if (seqId < 0 || seqId > 9) {
        if (error) {
            *error = "sequential id " + std::to_string(seqId) + " (0..9 expected)";
        }
        return false;
    }
    std::string payload;
    int fillBits = 0;
    if (!encodePayload(message, payload, fillBits, error)) {
        return false;
    }
    const size_t per = static_cast<size_t>(kMaxPayloadPerSentence);
    const size_t total = (payload.size() + per - 1) / per;
    for (size_t i = 0; i < total; ++i) {
        const bool last = i + 1 == total;
        std::string body = ownShip ? "AIVDO," : "AIVDM,";
        body += std::to_string(total) + "," + std::to_string(i + 1) + ",";
        if (total > 1) {
            body += std::to_string(seqId);
        }
        body += ",";
        body += channel;
        body += ",";
        body += payload.substr(i * per, per);
        body += ",";
        body += std::to_string(last ? fillBits : 0);
        out.push_back("!" + body + "*" + checksum(body));
    }
    return true;
}

} // namespace platform::ais
