#include "AisMessages.h"

#include <tuple>

namespace platform::ais {

namespace {

auto positionTie(const PositionReport& p)
{
    return std::tie(p.messageType, p.repeat, p.mmsi, p.navStatus, p.rot, p.sog, p.accuracy, p.lon, p.lat, p.cog,
                    p.heading, p.second, p.maneuver, p.raim, p.radio, p.regional, p.cs, p.display, p.dsc, p.band,
                    p.msg22, p.assigned);
}

} // namespace

bool PositionReport::operator==(const PositionReport& o) const { return positionTie(*this) == positionTie(o); }

bool StaticVoyageData::operator==(const StaticVoyageData& o) const
{
    return std::tie(repeat, mmsi, aisVersion, imo, callSign, shipName, shipType, dimensions, epfd, etaMonth, etaDay,
                    etaHour, etaMinute, draught, destination, dte)
        == std::tie(o.repeat, o.mmsi, o.aisVersion, o.imo, o.callSign, o.shipName, o.shipType, o.dimensions, o.epfd,
                    o.etaMonth, o.etaDay, o.etaHour, o.etaMinute, o.draught, o.destination, o.dte);
}

bool StaticDataReport::operator==(const StaticDataReport& o) const
{
    return std::tie(repeat, mmsi, part, shipName, shipType, vendorId, model, serial, callSign, dimensions,
                    mothershipMmsi, epfd)
        == std::tie(o.repeat, o.mmsi, o.part, o.shipName, o.shipType, o.vendorId, o.model, o.serial, o.callSign,
                    o.dimensions, o.mothershipMmsi, o.epfd);
}

bool ClassBExtendedReport::operator==(const ClassBExtendedReport& o) const
{
    return position == o.position && shipName == o.shipName && shipType == o.shipType && dimensions == o.dimensions
        && epfd == o.epfd && dte == o.dte;
}

bool BaseStationReport::operator==(const BaseStationReport& o) const
{
    return std::tie(repeat, mmsi, year, month, day, hour, minute, second, accuracy, lon, lat, epfd, raim, radio)
        == std::tie(o.repeat, o.mmsi, o.year, o.month, o.day, o.hour, o.minute, o.second, o.accuracy, o.lon, o.lat,
                    o.epfd, o.raim, o.radio);
}

bool SarAircraftReport::operator==(const SarAircraftReport& o) const
{
    return std::tie(repeat, mmsi, altitude, sog, accuracy, lon, lat, cog, second, regional, dte, assigned, raim, radio)
        == std::tie(o.repeat, o.mmsi, o.altitude, o.sog, o.accuracy, o.lon, o.lat, o.cog, o.second, o.regional, o.dte,
                    o.assigned, o.raim, o.radio);
}

bool AidToNavigationReport::operator==(const AidToNavigationReport& o) const
{
    return std::tie(repeat, mmsi, aidType, name, accuracy, lon, lat, dimensions, epfd, second, offPosition, regional,
                    raim, virtualAid, assigned)
        == std::tie(o.repeat, o.mmsi, o.aidType, o.name, o.accuracy, o.lon, o.lat, o.dimensions, o.epfd, o.second,
                    o.offPosition, o.regional, o.raim, o.virtualAid, o.assigned);
}

uint32_t messageMmsi(const AisMessage& message)
{
    struct Visitor {
        uint32_t operator()(const PositionReport& m) const { return m.mmsi; }
        uint32_t operator()(const StaticVoyageData& m) const { return m.mmsi; }
        uint32_t operator()(const StaticDataReport& m) const { return m.mmsi; }
        uint32_t operator()(const ClassBExtendedReport& m) const { return m.position.mmsi; }
        uint32_t operator()(const BaseStationReport& m) const { return m.mmsi; }
        uint32_t operator()(const SarAircraftReport& m) const { return m.mmsi; }
        uint32_t operator()(const AidToNavigationReport& m) const { return m.mmsi; }
    };
    return std::visit(Visitor{}, message);
}

int messageType(const AisMessage& message)
{
    struct Visitor {
        int operator()(const PositionReport& m) const { return m.messageType; }
        int operator()(const StaticVoyageData&) const { return 5; }
        int operator()(const StaticDataReport&) const { return 24; }
        int operator()(const ClassBExtendedReport&) const { return 19; }
        int operator()(const BaseStationReport&) const { return 4; }
        int operator()(const SarAircraftReport&) const { return 9; }
        int operator()(const AidToNavigationReport&) const { return 21; }
    };
    return std::visit(Visitor{}, message);
}

const char* outcomeName(AisOutcome outcome)
{
    switch (outcome) {
    case AisOutcome::Decoded: return "decoded";
    case AisOutcome::Pending: return "pending";
    case AisOutcome::BadFraming: return "bad framing";
    case AisOutcome::BadChecksum: return "bad checksum";
    case AisOutcome::BadFragment: return "bad fragment";
    case AisOutcome::OrphanFragment: return "orphan fragment";
    case AisOutcome::BadPayload: return "bad payload";
    case AisOutcome::BadFillBits: return "bad fill bits";
    case AisOutcome::TooShort: return "too short";
    case AisOutcome::Unsupported: return "unsupported type";
    case AisOutcome::IncompleteDropped: return "incomplete dropped";
    case AisOutcome::Count: break;
    }
    return "?";
}

} // namespace platform::ais
