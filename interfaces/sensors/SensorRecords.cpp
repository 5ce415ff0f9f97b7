#include "sensors/SensorRecords.h"

#include <nlohmann/json.hpp>

// The records' JSON texts are made here, once: the JSON library's templates cost every unit
// that would otherwise instantiate them from the header seconds of compile time.

namespace velmora::sensors {

namespace {
// Compact dump, UTF-8 kept as it is; an invalid sequence gives the library's message instead.
std::string dumpOrMessage(const nlohmann::json& j)
{
    try {
        return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception& e) {
        return e.what();
    }
}
} // namespace

std::string detail::sentenceText(const std::string& sentence)
{
    return dumpOrMessage(nlohmann::json{{"sentence", sentence}});
}

void to_json(nlohmann::json& j, const CompassHeading& r)
{
    j = nlohmann::json::object();
    j["heading"] = r.heading;
    j["isMagnetic"] = r.isMagnetic;
    j["deltaHeading"] = r.deltaHeading;
    j["modeIndicator"] = static_cast<int>(r.modeIndicator);
    j["sentence"] = r.sentence;
}

void to_json(nlohmann::json& j, const SpeedTroughWater& r)
{
    j = nlohmann::json::object();
    j["speed"] = r.speed;
    j["course"] = r.course;
    j["valid"] = r.valid;
    j["deltaSpeed"] = r.deltaSpeed;
    j["sentence"] = r.sentence;
}

void to_json(nlohmann::json& j, const GnssDatumData& r)
{
    j = nlohmann::json::object();
    j["localDatum"] = r.localDatum;
    j["subdivision"] = static_cast<int>(r.subdivision);
    j["latitudeOffset"] = r.latitudeOffset;
    j["longitudeOffset"] = r.longitudeOffset;
    j["altitudeOffset"] = static_cast<double>(r.altitudeOffset);
    j["referenceDatum"] = r.referenceDatum;
    j["sentence"] = r.sentence;
}

std::string CompassHeading::serialize() const { return dumpOrMessage(nlohmann::json(*this)); }
std::string SpeedTroughWater::serialize() const { return dumpOrMessage(nlohmann::json(*this)); }
std::string GnssDatumData::serialize() const { return dumpOrMessage(nlohmann::json(*this)); }

std::string GnssLatLon::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"lat", lat}, {"lon", lon}, {"modeIndicator", modeIndicator},
                                        {"sentence", sentence}});
}

std::string GnssDatetime::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"utcMs", utcMs}, {"zoneHours", zoneHours},
                                        {"zoneMinutes", zoneMinutes}, {"sentence", sentence}});
}

std::string GnssCogSog::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"sog", sog}, {"cog", cog}, {"modeIndicator", modeIndicator},
                                        {"valid", valid}, {"sentence", sentence}});
}

std::string GnssHdop::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"hdop", hdop}, {"sentence", sentence}});
}

std::string GnssDeviation::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"rms", rms}, {"sentence", sentence}});
}

std::string GnssMagneticVariation::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"degrees", degrees}, {"sentence", sentence}});
}

std::string EchoDepth::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"kind", kind}, {"dbtMetres", dbtMetres},
                                        {"dptDepth", dptDepth}, {"dptOffset", dptOffset},
                                        {"sentence", sentence}});
}

std::string EchoWaterTemperature::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"celsius", celsius}, {"sentence", sentence}});
}

std::string RateOfTurn::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"rot", rot}, {"sentence", sentence}});
}

std::string RawSentenceData::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"sentence", sentence}});
}

std::string RouteSentenceRRT::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"routeName", routeName}, {"routeVersion", routeVersion},
                                        {"routeStatus", routeStatus}, {"secondStatus", secondStatus},
                                        {"intendedAppStatus", intendedAppStatus}, {"sentence", sentence}});
}

std::string DistressInfo::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"mmsi", mmsi}, {"quadrant", quadrant}, {"latDeg", latDeg},
                                        {"latMin", latMin}, {"lonDeg", lonDeg}, {"lonMin", lonMin},
                                        {"nature", nature}, {"sentence", sentence}});
}

std::string DistressAdditionalInfo::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"mmsi", mmsi}, {"latExt", latExt}, {"lonExt", lonExt},
                                        {"sentence", sentence}});
}

std::string UswRadioTargetInfo::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"mmsi", mmsi}, {"lat", lat}, {"lon", lon}, {"cog", cog},
                                        {"sog", sog}, {"sentence", sentence}});
}

std::string AisTextMessage::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"sourceMmsi", sourceMmsi}, {"destinationMmsi", destinationMmsi},
                                        {"broadcast", broadcast}, {"safetyRelated", safetyRelated},
                                        {"text", text}, {"sequenceId", sequenceId}});
}

std::string AisTextMessageAck::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"destinationMmsi", destinationMmsi},
                                        {"sequenceId", sequenceId}, {"messageId", messageId},
                                        {"ackType", ackType}});
}

std::string AnemometerData::serialize() const
{
    return dumpOrMessage(nlohmann::json{{"angle", angle}, {"speed", speed}, {"windType", windType},
                                        {"speedUnit", speedUnit}, {"sentence", sentence}});
}

} // namespace velmora::sensors
