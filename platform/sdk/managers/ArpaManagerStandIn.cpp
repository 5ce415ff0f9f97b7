/*
 * Turns tracked-target sentences into target objects keyed by target number and hands them out by
 * id, as a list or per attached scene. processSentences splits a sentence with fieldsOf, reads its
 * fields with number and angle, and replaces the stored target whole, so attributes from an
 * earlier sentence do not carry over. Targets, counts, properties and the own-ship pointer share
 * one mutex; the scene list and the call log are used outside it. The own ship has to be set
 * before a TTM arrives for that target to get a position.
 */
#include "ArpaManagerStandIn.h"

#include "../VariantText.h"
#include "../scene/SdkScene.h"
#include "ArpaTargetStandIn.h"

#include <cmath>
#include <cstdlib>

namespace platform {

ArpaManagerStandIn::ArpaManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("ArpaManager", log)
{
}

void ArpaManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    // Empty unless a shared_ptr owns the manager, as during construction; the scenes are then
    // passed to m_attachments but get no target source.
    const std::weak_ptr<const SceneTargetSource> self = weak_from_this();
    if (self.expired()) {
        return;
    }
    for (ISDKScene* scene : scenes) {
        // A scene of another class, or a null pointer, fails the cast and is passed over.
        if (auto* sdkScene = dynamic_cast<SdkScene*>(scene)) {
            sdkScene->addTargetSource(self);
        }
    }
}

void ArpaManagerStandIn::targetsForScene(const ISDKScene* scene, std::vector<ITargetSP>& out) const
{
    // Attachment is settled before m_mutex is taken. An unattached scene leaves out untouched; for
    // an attached one the targets are appended to whatever out already holds.
    bool attached = false;
    for (const ISDKScene* s : m_attachments.scenes()) {
        attached = attached || s == scene;
    }
    if (!attached) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
}

void ArpaManagerStandIn::addTarget(uint64_t id, const QGeoCoordinate& position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets[id] = std::make_shared<ArpaTargetStandIn>(id, position);
}

void ArpaManagerStandIn::removeTarget(uint64_t id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_targets.erase(id);
}

namespace {

// The comma fields of a sentence after its talker and type, without the checksum; false when
// the sentence is not of that type.
bool fieldsOf(const std::string& sentence, const char* type, std::vector<std::string>& fields)
{
    // Seven characters are the start character, two of talker, three of type and one more, so the
    // compare at offset 3 stays inside the string.
    if (sentence.size() < 7 || (sentence[0] != '$' && sentence[0] != '!') || sentence.compare(3, 3, type) != 0) {
        return false;
    }
    const size_t star = sentence.find('*');
    // Keeps what lies between the start character and the star: "$RATTM,07,2.5*hh" gives
    // "RATTM,07,2.5". Field 0 is therefore talker and type, and the target number is field 1.
    const std::string body = sentence.substr(1, star == std::string::npos ? std::string::npos : star - 1);
    fields.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = body.find(',', start);
        fields.push_back(body.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return true;
}

// The whole field has to parse. "12x" gives false although out has already become 12, so out may
// be read only after true.
bool number(const std::vector<std::string>& fields, size_t index, double& out)
{
    if (index >= fields.size() || fields[index].empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(fields[index].c_str(), &end);
    return end != nullptr && *end == '\0';
}

// ddmm.mmm with its hemisphere letter.
bool angle(const std::vector<std::string>& fields, size_t index, double& out)
{
    double raw = 0.0;
    if (!number(fields, index, raw) || index + 1 >= fields.size()) {
        return false;
    }
    // 5530.5 gives 55 whole degrees and 30.5 minutes, thus 55.5083; with "S" or "W" the result is
    // negative.
    const double degrees = std::floor(raw / 100.0);
    out = degrees + (raw - degrees * 100.0) / 60.0;
    const std::string& hemisphere = fields[index + 1];
    if (hemisphere == "S" || hemisphere == "W") {
        out = -out;
    }
    return true;
}

// Distances and speeds of a TTM in its units: N nautical miles and knots, K kilometres and
// km/h, S statute miles and mph.
double toNautical(double value, const std::string& units)
{
    // The hour is common to both units, so one factor serves distances and speeds: 10 statute
    // miles become 8.69 nautical miles, 10 mph 8.69 knots. An empty or other unit leaves the value
    // unchanged.
    if (units == "K") {
        return value / 1.852;
    }
    if (units == "S") {
        return value * 1609.344 / 1852.0;
    }
    return value;
}

} // namespace

void ArpaManagerStandIn::setOwnShip(std::weak_ptr<IOwnShipObject> ownShip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownShip = std::move(ownShip);
}

uint64_t ArpaManagerStandIn::sentenceCount(const std::string& type) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // find rather than operator[], which would insert a zero entry and cannot be used in a const
    // method.
    const auto it = m_counts.find(type);
    return it == m_counts.end() ? 0 : it->second;
}

void ArpaManagerStandIn::processSentences(const std::string& sourceSensorId, const std::vector<std::string>& sentences)
{
    m_log->record("ArpaManager::processSentences(" + sourceSensorId + "," + std::to_string(sentences.size()) + ")");
    constexpr double kMetresPerMile = 1852.0;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The shared pointer keeps the own ship alive for the whole batch, and its position and
    // heading are read once, so all sentences of a batch are resolved against the same values.
    // These calls run under m_mutex and must not come back into this manager.
    const std::shared_ptr<IOwnShipObject> own = m_ownShip.lock();
    QGeoCoordinate ownPosition;
    double ownHeading = 0.0;
    if (own != nullptr) {
        own->getPosition(ownPosition);
        QVariant heading;
        // A missing or non-finite heading leaves 0, and a relative bearing then counts as true.
        if (own->getAttribute(52004, heading) && std::isfinite(heading.toDouble())) {
            ownHeading = heading.toDouble();
        }
    }
    std::vector<std::string> f;
    for (const auto& sentence : sentences) {
        if (fieldsOf(sentence, "TTD", f) || fieldsOf(sentence, "TLB", f)) {
            // Counts rise before the fields are looked at, here and below, so they include
            // sentences that yield no target.
            ++m_counts[sentence.substr(3, 3)];
            continue;
        }
        double targetNumber = 0.0;
        if (fieldsOf(sentence, "TTM", f)) {
            ++m_counts["TTM"];
            double distance = 0.0;
            double bearing = 0.0;
            // Without number, distance and bearing there is nothing to place; a target stored
            // earlier under that number stays as it was.
            if (!number(f, 1, targetNumber) || !number(f, 2, distance) || !number(f, 3, bearing)) {
                continue;
            }
            const std::string units = f.size() > 10 ? f[10] : "N";
            distance = toNautical(distance, units);
            const bool relative = f.size() > 4 && f[4] == "R";
            // With heading 30, a relative bearing of 350 gives 740, thus 20 true; 52045 below
            // turns it back: 20 - 30 + 720 = 710, thus 350. The added turns matter because fmod
            // keeps the sign of a negative operand.
            const double trueBearing = std::fmod((relative ? bearing + ownHeading : bearing) + 360.0, 360.0);
            std::map<int, QVariant> attributes{{52070, static_cast<uint>(targetNumber)},
                                               {52046, distance},
                                               {52044, trueBearing},
                                               {52045, std::fmod(trueBearing - ownHeading + 720.0, 360.0)}};
            // Shared by the optional fields and read only after number returned true; an empty
            // field leaves its attribute out instead of setting it to zero.
            double value = 0.0;
            if (number(f, 5, value)) {
                attributes[52006] = toNautical(value, units);
            }
            if (number(f, 6, value)) {
                attributes[52002] = value;
            }
            if (number(f, 8, value)) {
                attributes[52047] = toNautical(value, units);
            }
            if (number(f, 9, value)) {
                attributes[52048] = value;
            }
            if (f.size() > 11 && !f[11].empty()) {
                attributes[52043] = QString::fromStdString(f[11]);
            }
            // Without a valid own position the target is still stored, with bearing and distance
            // but an invalid coordinate.
            const QGeoCoordinate position =
                ownPosition.isValid() ? ownPosition.atDistanceAndAzimuth(distance * kMetresPerMile, trueBearing)
                                      : QGeoCoordinate();
            const auto id = static_cast<uint64_t>(targetNumber);
            m_targets[id] = std::make_shared<ArpaTargetStandIn>(id, position, std::move(attributes));
        } else if (fieldsOf(sentence, "TLL", f)) {
            ++m_counts["TLL"];
            double lat = 0.0;
            double lon = 0.0;
            // angle also takes the field after its index, so latitude uses fields 2 and 3 and
            // longitude 4 and 5.
            if (!number(f, 1, targetNumber) || !angle(f, 2, lat) || !angle(f, 4, lon)) {
                continue;
            }
            const QGeoCoordinate position(lat, lon);
            std::map<int, QVariant> attributes{{52070, static_cast<uint>(targetNumber)}};
            if (f.size() > 6 && !f[6].empty()) {
                attributes[52043] = QString::fromStdString(f[6]);
            }
            // A TLL carries its own position, so bearing and distance are worked back from the own
            // ship and are absent without it. distanceTo gives metres: 3704 m becomes 2 nautical
            // miles.
            if (ownPosition.isValid()) {
                const double trueBearing = ownPosition.azimuthTo(position);
                attributes[52044] = trueBearing;
                attributes[52046] = ownPosition.distanceTo(position) / kMetresPerMile;
                attributes[52045] = std::fmod(trueBearing - ownHeading + 720.0, 360.0);
            }
            const auto id = static_cast<uint64_t>(targetNumber);
            m_targets[id] = std::make_shared<ArpaTargetStandIn>(id, position, std::move(attributes));
        }
    }
}

void ArpaManagerStandIn::setProperty(int arpaProperty, const QVariant& value)
{
    {
        // The inner scope releases m_mutex before the log is called.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_properties[arpaProperty] = value;
    }
    m_log->record("ArpaManager::setProperty(" + std::to_string(arpaProperty) + "," + variantText(value) + ")");
}

bool ArpaManagerStandIn::getTargetById(uint64_t id, ITargetSP& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_targets.find(id);
    // An unknown id clears out, so the caller does not keep a target from an earlier call.
    out = it != m_targets.end() ? it->second : ITargetSP();
    return it != m_targets.end();
}

bool ArpaManagerStandIn::getTargets(std::vector<ITargetSP>& out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    out.clear();
    for (const auto& entry : m_targets) {
        out.push_back(entry.second);
    }
    return true;
}

// Recorded in the call log only; the stored target does not change.
void ArpaManagerStandIn::setTargetSelected(uint64_t id, bool selected)
{
    m_log->record("ArpaManager::setTargetSelected(" + std::to_string(id) + "," + (selected ? "true" : "false") + ")");
}

void ArpaManagerStandIn::showTargetInfo(uint64_t id)
{
    m_log->record("ArpaManager::showTargetInfo(" + std::to_string(id) + ")");
}

std::map<int, QVariant> ArpaManagerStandIn::properties() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Copied while the lock is held, so the caller's map is unaffected by later setProperty calls.
    return m_properties;
}

} // namespace platform
