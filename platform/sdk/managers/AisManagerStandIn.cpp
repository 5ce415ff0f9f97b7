/*
 * Decodes AIS sentences into targets and serves them to callers and attached scenes. A message
 * updates a mutable state kept by MMSI, from which a fresh snapshot is built for m_targets;
 * readers receive these snapshots, not the state. Targets put in by addTarget have a snapshot but
 * no state. One mutex guards the maps, the decoder and the clock offset; methods ending in Locked
 * expect it held. Scenes are copied under the lock and told after it is released, since a redraw
 * can come back through targetsForScene, which locks again.
 */
#include "AisManagerStandIn.h"

#include <QString>

#include <chrono>
#include <cmath>

#include "../VariantText.h"
#include "../scene/SdkScene.h"
#include "AisTargetStandIn.h"
#include "ais/AisDecoder.h"
#include "sdk/Codes.h"

namespace platform {

namespace {

using namespace sdk_codes;

constexpr double kMinutesPerDegree = 60.0;

bool validMmsi(uint32_t mmsi) { return mmsi >= 1 && mmsi <= 999999999u; }

// A missing key is how an attribute is reported as unavailable, so a report without a value also
// removes the one an earlier report left.
void setOrErase(std::map<int, QVariant>& attributes, int code, bool present, const QVariant& value)
{
    if (present) {
        attributes[code] = value;
    } else {
        attributes.erase(code);
    }
}

void setText(std::map<int, QVariant>& attributes, int code, const std::string& text)
{
    setOrErase(attributes, code, !text.empty(), QString::fromStdString(text));
}

// The raw rate of turn is 4.733 * sqrt(degrees a minute), signed; +-127 only says the turn is
// faster than 5 degrees in 30 seconds, without a rate.
bool rateOfTurn(int raw, double& degreesPerMinute)
{
    if (raw == ais::kRotNone || raw == 127 || raw == -127) {
        return false;
    }
    // Squaring undoes the root and loses the sign, which is put back by hand: raw 20 gives 4.226
    // and so about 17.9 degrees a minute, raw -20 about -17.9.
    const double root = raw / 4.733;
    degreesPerMinute = raw < 0 ? -root * root : root * root;
    return true;
}

// The engine's position-source value for a transponder's fixing device: the ITU codes 1 (GPS)
// to 8 (Galileo) one higher, 15 (internal GNSS) as 10, and 1 for undefined and unused codes.
int positionSource(int epfd)
{
    if (epfd >= 1 && epfd <= 8) {
        return epfd + 1;
    }
    return epfd == 15 ? 10 : 1;
}

} // namespace

AisManagerStandIn::AisManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("AisManager", log)
    // The decoder is only used under m_mutex, so its clock reads the offset under it too.
    , m_decoder(std::make_unique<ais::AisDecoder>([this] { return nowMs(); }))
{
}

AisManagerStandIn::~AisManagerStandIn() = default;

int64_t AisManagerStandIn::nowMs() const
{
    // A steady clock keeps target ages right when the system time is set. The offset is guarded by
    // m_mutex, so the caller must hold it.
    const auto steady = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::milliseconds>(steady).count() + m_clockOffsetMs;
}

std::shared_ptr<AisTargetStandIn> AisManagerStandIn::snapshotLocked(uint64_t id, const QGeoCoordinate& position,
                                                                   const std::map<int, QVariant>& attributes) const
{
    // The active flag is read from m_active as the snapshot is built, so that set must be changed
    // first and the snapshot made afterwards.
    return std::make_shared<AisTargetStandIn>(id, position, attributes, m_active.count(id) != 0);
}

void AisManagerStandIn::redraw(const std::vector<std::weak_ptr<SdkScene>>& scenes) const
{
    // Call without m_mutex held. A scene destroyed in the meantime fails to lock and is passed
    // over.
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

void AisManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    std::vector<std::weak_ptr<SdkScene>> drawing;
    // Expired when no shared_ptr owns this manager. The scenes then still get redraw calls but are
    // not given it as a target source.
    const std::weak_ptr<const SceneTargetSource> self = weak_from_this();
    for (ISDKScene* scene : scenes) {
        auto* sdkScene = dynamic_cast<SdkScene*>(scene);
        if (!sdkScene) {
            continue;
        }
        drawing.push_back(sdkScene->weak_from_this());
        if (!self.expired()) {
            sdkScene->addTargetSource(self);
        }
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces the earlier list, so a scene missing from the new one gets no more redraw calls
    // from here.
    m_drawingScenes = std::move(drawing);
}

void AisManagerStandIn::processSentences(const std::vector<std::string>& sentences)
{
    // Built in one allocation: this runs for every datum.
    std::string entry;
    entry.reserve(48);
    entry.append("AisManager::processSentences(").append(std::to_string(sentences.size())).push_back(')');
    m_log->record(std::move(entry));
    bool changed = false;
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& sentence : sentences) {
            ais::AisDecoder::Decoded decoded;
            // Sentences that do not complete a message end here; the decoder's tally by outcome is
            // read through sentenceCount.
            if (m_decoder->push(sentence, decoded) != ais::AisOutcome::Decoded) {
                continue;
            }
            if (decoded.ownShip || !validMmsi(ais::messageMmsi(decoded.message))) {
                // Counts what stays out of the traffic list: own-ship reports and MMSIs outside 1
                // to 999999999. A valid own-ship report is counted too, though it goes on to
                // update the own target.
                ++m_ignored;
                if (decoded.ownShip && validMmsi(ais::messageMmsi(decoded.message))) {
                    applyOwnLocked(decoded.message);
                }
                continue;
            }
            // applyLocked stands first so that it runs for every message; the other way round, ||
            // would skip it once one message had changed something.
            changed = applyLocked(decoded.message) || changed;
        }
        if (changed) {
            // Left empty when nothing changed, so a batch causes at most one redraw call for each
            // scene.
            scenes = m_drawingScenes;
        }
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

void AisManagerStandIn::applyPosition(TargetState& state, const ais::PositionReport& p)
{
    auto& a = state.attributes;
    // Positions come in ten-thousandths of a minute, 600000 to a degree: 33000000 / 10000 / 60 is
    // 55 degrees. The AIS values for an unknown position, 91 and 181 degrees, fall outside these
    // limits and give an invalid coordinate.
    const bool latValid = p.lat >= -90 * 600000 && p.lat <= 90 * 600000;
    const bool lonValid = p.lon >= -180 * 600000 && p.lon <= 180 * 600000;
    state.position = latValid && lonValid
        ? QGeoCoordinate(p.lat / 10000.0 / kMinutesPerDegree, p.lon / 10000.0 / kMinutesPerDegree)
        : QGeoCoordinate();
    // Course and speed are in tenths, so 1234 is 123.4 degrees; 3600 means no course.
    setOrErase(a, TargetCog, p.cog >= 0 && p.cog < 3600, p.cog / 10.0);
    setOrErase(a, TargetHeading, p.heading >= 0 && p.heading < 360, static_cast<double>(p.heading));
    setOrErase(a, TargetSog, p.sog >= 0 && p.sog < ais::kSogNone, p.sog / 10.0);
    double rot = 0.0;
    // Message types 1 to 3 carry a rate of turn and a navigational status. A class B report
    // therefore clears the rate but leaves the status alone.
    const bool hasRot = p.messageType <= 3 && rateOfTurn(p.rot, rot);
    setOrErase(a, TargetRot, hasRot, rot);
    if (p.messageType <= 3) {
        a[TargetNavStatus] = p.navStatus;
    }
}

void AisManagerStandIn::applyDimensions(TargetState& state, const ais::Dimensions& d)
{
    // Four zeros mean the size was not given. With one of them non-zero the four are stored
    // together, zeros included, since 0 is then a real distance.
    const bool known = d.toBow != 0 || d.toStern != 0 || d.toPort != 0 || d.toStarboard != 0;
    auto& a = state.attributes;
    setOrErase(a, TargetCcrpA, known, d.toBow);
    setOrErase(a, TargetCcrpB, known, d.toStern);
    setOrErase(a, TargetCcrpC, known, d.toPort);
    setOrErase(a, TargetCcrpD, known, d.toStarboard);
}

void AisManagerStandIn::applyFix(TargetState& state, int32_t lat, int32_t lon, bool accuracy, bool raim)
{
    // The same limits and scaling as in applyPosition, for reports that are not position reports
    // of a ship.
    const bool latValid = lat >= -90 * 600000 && lat <= 90 * 600000;
    const bool lonValid = lon >= -180 * 600000 && lon <= 180 * 600000;
    state.position = latValid && lonValid
        ? QGeoCoordinate(lat / 10000.0 / kMinutesPerDegree, lon / 10000.0 / kMinutesPerDegree)
        : QGeoCoordinate();
    state.attributes[TargetPositionAccuracy] = accuracy;
    state.attributes[TargetRaim] = raim;
}

int AisManagerStandIn::kindOf(uint32_t mmsi, const TargetState& state)
{
    // The order of the tests decides: a station type learnt from a message wins over the MMSI's
    // prefix, and the prefix over the ship's class.
    if (state.station != 0) {
        return state.station;
    }
    // AIS-SART, MOB and EPIRB-AIS transmitters report as class A with these prefixes.
    const uint32_t prefix = mmsi / 1000000u;
    // The first three of nine digits: 970123456 / 1000000 is 970, so the kind is 6.
    if (prefix == 970u || prefix == 972u || prefix == 974u) {
        return 6;
    }
    if (mmsi / 10000000u == 98u) {
        return 10;
    }
    // Class A wins if both classes were heard, and a target of neither class is treated as A. Ship
    // types 40 to 49 are high-speed craft; the type comes with static data, so a target can turn
    // from 2 to 11 later.
    if (state.classA || !state.classB) {
        return state.shipType >= 40 && state.shipType <= 49 ? 11 : 2;
    }
    return state.carrierSense ? 3 : 9;
}

bool AisManagerStandIn::applyLocked(const ais::AisMessage& message)
{
    const uint32_t mmsi = ais::messageMmsi(message);
    TargetState& state = m_states[mmsi];
    if (!applyToState(state, message)) {
        return false;
    }
    // A report restarts the age and takes back the lost mark. The relative values are worked out
    // before the snapshot, because the snapshot takes the attributes as they stand.
    state.lastReportMs = nowMs();
    state.lost = false;
    state.attributes.erase(TargetLost);
    updateRelativeLocked(state);
    m_targets[mmsi] = snapshotLocked(mmsi, state.position, state.attributes);
    return true;
}

void AisManagerStandIn::setOwnShip(std::weak_ptr<IOwnShipObject> ownShip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Bearings, distances and CPA already stored keep their values until the target's next report,
    // when updateRelativeLocked uses the new object.
    m_ownShip = std::move(ownShip);
}

void AisManagerStandIn::updateRelativeLocked(TargetState& state) const
{
    auto& a = state.attributes;
    const std::shared_ptr<IOwnShipObject> own = m_ownShip.lock();
    QGeoCoordinate ownPosition;
    // Without a valid position on both sides the four relative values are removed, so that old
    // ones do not pass for current.
    if (own == nullptr || !own->getPosition(ownPosition) || !ownPosition.isValid() || !state.position.isValid()) {
        for (int code : {TargetTrueBearing, TargetDistance, TargetAisCpa, TargetAisTcpa}) {
            a.erase(code);
        }
        return;
    }
    constexpr double kMetresPerMile = 1852.0;
    constexpr double kRad = 3.14159265358979323846 / 180.0;
    // Qt's spherical distance (haversine) and initial azimuth, as QGeoCoordinate::distanceTo and
    // azimuthTo give them, from one set of sines and cosines: this runs for every report.
    constexpr double kEarthMeanRadiusM = 6371007.2;
    const double lat1 = ownPosition.latitude() * kRad;
    const double lat2 = state.position.latitude() * kRad;
    const double dlon = (state.position.longitude() - ownPosition.longitude()) * kRad;
    const double sinLat1 = std::sin(lat1);
    const double cosLat1 = std::cos(lat1);
    const double sinLat2 = std::sin(lat2);
    const double cosLat2 = std::cos(lat2);
    const double sinDlon = std::sin(dlon);
    const double cosDlon = std::cos(dlon);
    const double halfDlat = std::sin((lat2 - lat1) / 2.0);
    const double halfDlon = std::sin(dlon / 2.0);
    // The haversine form keeps its precision at short range, where an arc cosine would lose it.
    const double h = halfDlat * halfDlat + cosLat1 * cosLat2 * halfDlon * halfDlon;
    const double distance = 2.0 * std::asin(std::sqrt(h)) * kEarthMeanRadiusM / kMetresPerMile;
    const double east = sinDlon * cosLat2;
    const double north = cosLat1 * sinLat2 - sinLat1 * cosLat2 * cosDlon;
    double bearing = std::atan2(east, north) / kRad + 360.0;
    double whole = 0.0;
    const double fraction = std::modf(bearing, &whole);
    // Brings the bearing into 0 to below 360 while keeping its fraction: an azimuth of -90.5
    // became 269.5 above, so 269 + 360 = 629, 629 % 360 = 269, and 0.5 is added back.
    bearing = (static_cast<int>(whole + 360) % 360) + fraction;
    a[TargetTrueBearing] = bearing;
    a[TargetDistance] = distance;
    // CPA and TCPA on the local plane: the target's place relative to the own ship in miles,
    // along the initial bearing, and the relative velocity in knots.
    auto velocity = [](double cog, double sog, double& e, double& n) {
        e = sog * std::sin(cog * kRad);
        n = sog * std::cos(cog * kRad);
    };
    QVariant value;
    // An own ship without course or speed counts as lying still, as does a target that lacks
    // either one, so CPA and TCPA are given in these cases too.
    const double ownCog = own->getAttribute(52002, value) ? value.toDouble() : 0.0;
    const double ownSog = own->getAttribute(52006, value) ? value.toDouble() : 0.0;
    const auto cog = a.find(TargetCog);
    const auto sog = a.find(TargetSog);
    double oe = 0.0, on = 0.0, te = 0.0, tn = 0.0;
    velocity(std::isfinite(ownCog) ? ownCog : 0.0, std::isfinite(ownSog) ? ownSog : 0.0, oe, on);
    if (cog != a.end() && sog != a.end()) {
        velocity(cog->second.toDouble(), sog->second.toDouble(), te, tn);
    }
    // The bearing's sine and cosine are the azimuth's own components, scaled to one; for
    // coincident points both are 0 and so is the distance.
    const double length = std::hypot(east, north);
    const double rx = length > 0.0 ? distance * east / length : 0.0;
    const double ry = length > 0.0 ? distance * north / length : 0.0;
    const double vx = te - oe;
    const double vy = tn - on;
    const double speed2 = vx * vx + vy * vy;
    // The time at which the relative position is shortest. A target 2 miles north running south at
    // 10 knots towards a stopped own ship has r = (0, 2) and v = (0, -10): 20 / 100 = 0.2 hours,
    // so TCPA is 12 minutes and CPA 0. A negative time means the closest point is past. With equal
    // velocities the distance does not change, so the time is 0 and CPA is the present distance.
    const double tcpaHours = speed2 > 1e-12 ? -(rx * vx + ry * vy) / speed2 : 0.0;
    a[TargetAisCpa] = std::hypot(rx + vx * tcpaHours, ry + vy * tcpaHours);
    a[TargetAisTcpa] = tcpaHours * 60.0;
}

// Goes through m_states, so targets put in by addTarget do not age. Returns whether a snapshot
// changed or went, for the caller to decide on a redraw.
bool AisManagerStandIn::expireLocked()
{
    constexpr int64_t kLostMs = 210000;
    constexpr int64_t kRemovedMs = 600000;
    const int64_t now = nowMs();
    bool changed = false;
    for (auto it = m_states.begin(); it != m_states.end();) {
        const int64_t age = now - it->second.lastReportMs;
        // Removal is tested first: a target last heard 11 minutes ago goes at once, without being
        // marked lost on the way. The limits are 3.5 minutes for lost and 10 for removal.
        if (age >= kRemovedMs) {
            m_targets.erase(it->first);
            m_active.erase(it->first);
            it = m_states.erase(it);
            changed = true;
            continue;
        }
        // The flag lets the new snapshot be made once, not on each later check.
        if (age >= kLostMs && !it->second.lost) {
            it->second.lost = true;
            it->second.attributes[TargetLost] = true;
            m_targets[it->first] = snapshotLocked(it->first, it->second.position, it->second.attributes);
            changed = true;
        }
        ++it;
    }
    return changed;
}

void AisManagerStandIn::applyOwnLocked(const ais::AisMessage& message)
{
    const uint32_t mmsi = ais::messageMmsi(message);
    // The own ship has its own state outside m_states, so it does not expire, gets no bearing or
    // CPA and stays out of getTargets. A report replaces a target given through setOwnShipTarget.
    if (applyToState(m_ownState, message)) {
        m_ownTarget = std::make_shared<AisTargetStandIn>(mmsi, m_ownState.position, m_ownState.attributes);
    }
}

// Shared by traffic and own ship. The branch for the message's type updates the attributes that
// type carries and leaves the others, so a target fills up over several messages. A type without a
// branch returns false before an attribute is touched.
bool AisManagerStandIn::applyToState(TargetState& state, const ais::AisMessage& message)
{
    const uint32_t mmsi = ais::messageMmsi(message);
    auto& a = state.attributes;
    auto setShipType = [&](int type) {
        state.shipType = type;
        setOrErase(a, TargetShipType, type > 0, type);
    };
    if (const auto* p = std::get_if<ais::PositionReport>(&message)) {
        applyPosition(state, *p);
        if (p->messageType <= 3) {
            state.classA = true;
        } else {
            state.classB = true;
            state.carrierSense = p->cs;
        }
    } else if (const auto* v = std::get_if<ais::StaticVoyageData>(&message)) {
        state.classA = true;
        setOrErase(a, TargetImo, v->imo > 0, static_cast<uint>(v->imo));
        setText(a, TargetCallSign, v->callSign);
        setText(a, TargetName, v->shipName);
        setShipType(v->shipType);
        applyDimensions(state, v->dimensions);
        a[TargetFixingDevice] = positionSource(v->epfd);
        // In tenths of a metre: 75 is 7.5 m, and 0 means not given.
        setOrErase(a, TargetDraught, v->draught > 0, v->draught / 10.0);
        // Each part of the arrival time is judged alone, so a known day remains when the hour is
        // 24 or the minute 60, the AIS values for unknown.
        setOrErase(a, TargetEtaMonth, v->etaMonth >= 1 && v->etaMonth <= 12, v->etaMonth);
        setOrErase(a, TargetEtaDay, v->etaDay >= 1 && v->etaDay <= 31, v->etaDay);
        setOrErase(a, TargetEtaHour, v->etaHour >= 0 && v->etaHour <= 23, v->etaHour);
        setOrErase(a, TargetEtaMinute, v->etaMinute >= 0 && v->etaMinute <= 59, v->etaMinute);
        setText(a, TargetDestination, v->destination);
    } else if (const auto* r = std::get_if<ais::StaticDataReport>(&message)) {
        state.classB = true;
        // The static report comes in two parts. Each writes just its own fields, or part 0 would
        // wipe the call sign and the other part the name.
        if (r->part == 0) {
            setText(a, TargetName, r->shipName);
        } else {
            setShipType(r->shipType);
            setText(a, TargetCallSign, r->callSign);
            // An auxiliary craft sends its mother ship's MMSI in the bits of the dimensions, so
            // they must not be read as a size.
            if (!r->isAuxiliary()) {
                applyDimensions(state, r->dimensions);
            }
        }
    } else if (const auto* x = std::get_if<ais::ClassBExtendedReport>(&message)) {
        applyPosition(state, x->position);
        state.classB = true;
        // Without carrier sense kindOf gives 9 for this target, unless class A or a special prefix
        // decides otherwise.
        state.carrierSense = false;
        setText(a, TargetName, x->shipName);
        setShipType(x->shipType);
        applyDimensions(state, x->dimensions);
        a[TargetFixingDevice] = positionSource(x->epfd);
    } else if (const auto* b = std::get_if<ais::BaseStationReport>(&message)) {
        state.station = 4;
        applyFix(state, b->lat, b->lon, b->accuracy, b->raim);
        a[TargetFixingDevice] = positionSource(b->epfd);
    } else if (const auto* r = std::get_if<ais::SarAircraftReport>(&message)) {
        state.station = 5;
        applyFix(state, r->lat, r->lon, r->accuracy, r->raim);
        setOrErase(a, TargetCog, r->cog >= 0 && r->cog < 3600, r->cog / 10.0);
        // Search aircraft send whole knots, so the speed is not divided by ten as a ship's is; the
        // course above is still in tenths.
        setOrErase(a, TargetSog, r->sog >= 0 && r->sog < ais::kSogNone, static_cast<double>(r->sog));
        // 4095 is the AIS value for an unknown altitude.
        setOrErase(a, TargetAltitude, r->altitude < 4095, static_cast<double>(r->altitude));
    } else if (const auto* n = std::get_if<ais::AidToNavigationReport>(&message)) {
        state.station = n->virtualAid ? 8 : 7;
        applyFix(state, n->lat, n->lon, n->accuracy, n->raim);
        setText(a, TargetName, n->name);
        a[TargetAtonType] = n->aidType;
        a[TargetAtonVirtual] = n->virtualAid;
        applyDimensions(state, n->dimensions);
        a[TargetFixingDevice] = positionSource(n->epfd);
    } else {
        return false;
    }
    if (const auto* p = std::get_if<ais::PositionReport>(&message)) {
        a[TargetPositionAccuracy] = p->accuracy;
        a[TargetRaim] = p->raim;
    }
    a[TargetMmsi] = static_cast<uint>(mmsi);
    // Comes last because kindOf reads the station, class and ship type that the branches above
    // have just set.
    a[TargetAisKind] = kindOf(mmsi, state);
    return true;
}

void AisManagerStandIn::setProperty(int aisProperty, const QVariant& value)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_properties[aisProperty] = value;
    }
    m_log->record("AisManager::setProperty(" + std::to_string(aisProperty) + "," + variantText(value) + ")");
}

bool AisManagerStandIn::getTargetById(uint64_t id, ITargetSP& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ages are checked on reading, so a silent target drops out of the answer even when no
    // sentence arrives. The result is ignored: a query does not cause a redraw.
    expireLocked();
    const auto it = m_targets.find(id);
    if (it == m_targets.end()) {
        out.reset();
        return false;
    }
    out = it->second;
    return true;
}

bool AisManagerStandIn::getTargets(std::vector<ITargetSP>& out, const ITargetsFilter* filter)
{
    std::vector<ITargetSP> all;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        expireLocked();
        // Fails one call and then resets itself; the caller's list is emptied as well.
        if (m_failNextGetTargets) {
            m_failNextGetTargets = false;
            out.clear();
            return false;
        }
        all.reserve(m_targets.size());
        for (const auto& entry : m_targets) {
            all.push_back(entry.second);
        }
    }
    // The filter is the caller's code: asked without the lock held.
    out.clear();
    for (auto& target : all) {
        // A true answer from the filter leaves the target out; without a filter they are all
        // returned.
        if (!filter || !filter->isFiltered(target)) {
            out.push_back(std::move(target));
        }
    }
    return true;
}

void AisManagerStandIn::targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const
{
    const auto attached = m_attachments.scenes();
    bool found = false;
    for (const ISDKScene* s : attached) {
        // The pointer is compared, not used, and a scene that is not attached gets nothing.
        // Targets are appended to out, which is not cleared, and ages are not checked on this
        // path.
        found = found || s == scene;
    }
    if (!found) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
}

void AisManagerStandIn::setTargetSelected(uint64_t id, bool selected)
{
    m_log->record("AisManager::setTargetSelected(" + std::to_string(id) + "," + (selected ? "true" : "false") + ")");
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_targets.find(id);
        if (it == m_targets.end()) {
            return;
        }
        // A new snapshot with the mark, so that the scenes draw it; later reports keep it.
        std::map<int, QVariant> attributes = it->second->attributes();
        attributes[TargetSelected] = selected;
        QGeoCoordinate position;
        it->second->getPosition(position);
        const auto state = m_states.find(id);
        // A target put in by addTarget has no state, so its mark lives in the snapshot alone.
        if (state != m_states.end()) {
            state->second.attributes[TargetSelected] = selected;
        }
        it->second = snapshotLocked(id, position, attributes);
        scenes = m_drawingScenes;
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

void AisManagerStandIn::showTargetInfo(uint64_t id)
{
    m_log->record("AisManager::showTargetInfo(" + std::to_string(id) + ")");
}

void AisManagerStandIn::setTargetActive(uint64_t id, bool active)
{
    m_log->record("AisManager::setTargetActive(" + std::to_string(id) + "," + (active ? "true" : "false") + ")");
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_targets.find(id);
        // An unknown id or an unchanged flag ends here, after the call was logged but without a
        // new snapshot or a redraw.
        if (it == m_targets.end() || it->second->isActive() == active) {
            return;
        }
        if (active) {
            m_active.insert(id);
        } else {
            m_active.erase(id);
        }
        QGeoCoordinate position;
        it->second->getPosition(position);
        it->second = snapshotLocked(id, position, it->second->attributes());
        scenes = m_drawingScenes;
    }
    redraw(scenes);
}

bool AisManagerStandIn::getOwnShipTarget(ITargetSP& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out = m_ownTarget;
    return out != nullptr;
}

void AisManagerStandIn::setOwnShipTarget(ITargetSP target)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownTarget = std::move(target);
}

bool AisManagerStandIn::deactivateAllTargets()
{
    m_log->record("AisManager::deactivateAllTargets()");
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_active.empty()) {
            return true;
        }
        const std::set<uint64_t> active = std::move(m_active);
        // A moved-from set has no guaranteed content. It must be empty before the loop, because
        // snapshotLocked looks each id up in it.
        m_active.clear();
        for (uint64_t id : active) {
            const auto it = m_targets.find(id);
            // An id can be active without a target, so the lookup may find nothing.
            if (it != m_targets.end()) {
                QGeoCoordinate position;
                it->second->getPosition(position);
                it->second = snapshotLocked(id, position, it->second->attributes());
            }
        }
        scenes = m_drawingScenes;
    }
    redraw(scenes);
    return true;
}

bool AisManagerStandIn::isAtonMmsi(uint64_t mmsi, bool& isAton)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_targets.find(mmsi);
    if (it == m_targets.end()) {
        return false;
    }
    QVariant kind;
    // Kinds 7 and 8 are the real and virtual aids set in applyToState. An unknown MMSI returns
    // false above and leaves isAton as it was.
    isAton = it->second->getAttributeValue(TargetAisKind, kind) && (kind.toInt() == 7 || kind.toInt() == 8);
    return true;
}

std::map<int, QVariant> AisManagerStandIn::properties() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_properties;
}

void AisManagerStandIn::addTarget(int kind, uint64_t id, std::map<int, QVariant> attributes,
                                  const QGeoCoordinate& position)
{
    // Overrides a kind the caller may have put among the attributes.
    attributes[TargetAisKind] = kind;
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Dropping the decoded state keeps expireLocked from ageing the target. m_active is left
        // alone, so an id already active stays so.
        m_states.erase(id);
        m_targets[id] = snapshotLocked(id, position, attributes);
        scenes = m_drawingScenes;
    }
    m_log->record("AisManager::addTarget(" + std::to_string(id) + ")");
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

void AisManagerStandIn::failNextGetTargets()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failNextGetTargets = true;
}

void AisManagerStandIn::removeTarget(uint64_t id)
{
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_states.erase(id);
        m_targets.erase(id);
        // Otherwise a target that came back under this id would start out active.
        m_active.erase(id);
        scenes = m_drawingScenes;
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

void AisManagerStandIn::advanceClock(int64_t ms)
{
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Moves the time seen by both the expiry and the decoder. Advancing by 210000 marks a
        // target heard just before as lost; 600000 removes it.
        m_clockOffsetMs += ms;
        if (expireLocked()) {
            scenes = m_drawingScenes;
        }
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->targetsChanged();
        }
    }
}

uint64_t AisManagerStandIn::sentenceCount(ais::AisOutcome outcome) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_decoder->count(outcome);
}

uint64_t AisManagerStandIn::ignoredCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ignored;
}

} // namespace platform
