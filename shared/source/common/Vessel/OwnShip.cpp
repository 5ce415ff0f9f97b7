#include "Vessel/OwnShip.h"

#include <QMetaEnum>

#include <cmath>
#include <deque>
#include <limits>

#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "Clients/IChartScenesClient.h"
#include "Vessel/Odometer.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sdk/Codes.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "utils/TimeSource.h"
#include "utils/Timer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::vessel {

namespace {

using VS = settings::VesselSettings;
using namespace sdk_codes;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegreeLat = 111134.861111;
constexpr double kMetresPerDegreeLonAtEquator = 111321.377778;
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kKnotToMetresPerSecond = 0.514444;
// Beyond this latitude a shift in metres has no meaningful longitude: it divides by cos(lat).
constexpr double kShiftLatitudeLimit = 89.99;
constexpr int kNoDatum = 2147483647;
constexpr int kDatumWgs84 = 0;
const char* const kDatumAlertName = "Different geodetic datum";
constexpr int kDatumAlertId = 3005;

const char* const kAnchorWatchAlertName = "Anchor watch";
constexpr int kAnchorWatchAlarmId = 3032;
constexpr int kAnchorWatchEscalationId = 3031;
constexpr int64_t kAnchorWatchEscalationMs = 120000;
constexpr int kAnchorWatchRestoreMs = 5000;
constexpr unsigned kAnchorParamReset = 1061;
constexpr unsigned kAnchorParamRadius = 1042;
constexpr unsigned kAnchorParamLat = 1044;
constexpr unsigned kAnchorParamLon = 1043;
constexpr unsigned kAnchorParamOn = 1041;

// Finds an active anchor-watch alert, the alarm or its escalation.
class AnchorWatchAlertFilter : public bam::IAlertFilter {
public:
    AnchorWatchAlertFilter(std::shared_ptr<bam::IAlertKey> alarm, std::shared_ptr<bam::IAlertKey> escalation)
        : m_keys{std::move(alarm), std::move(escalation)}
    {
    }
    bool setProperty(unsigned, std::any) override { return true; }
    bool getProperty(unsigned, std::any&) const override { return true; }
    bool isAllowed(const std::shared_ptr<bam::IAlert>& alert) const override
    {
        if (!alert || !alert->isActive()) {
            return false;
        }
        const auto key = alert->key();
        if (!key) {
            return false;
        }
        for (const auto& own : m_keys) {
            if (own && key->isEqual(own)) {
                return true;
            }
        }
        return false;
    }

private:
    std::deque<std::shared_ptr<bam::IAlertKey>> m_keys;
};

// An anchor offset in whole metres toward zero; one that is no number, or beyond any ship,
// moves nothing.
int anchorMetres(double offset)
{
    return std::isfinite(offset) && std::abs(offset) < 100000.0 ? static_cast<int>(offset) : 0;
}

bool fuzzyEqual(double a, double b)
{
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

// Settings passed on to the engine as they stand.
int engineCodeOf(int setting)
{
    switch (setting) {
    case VS::TURN_RADIUS: return VesselTurnRadius;
    case VS::ECONOMIC_SPEED: return VesselEconomicSpeed;
    case VS::DEVIATION_STBD: return VesselDeviationStbd;
    case VS::DEVIATION_PORT: return VesselDeviationPort;
    case VS::MAX_DRIFT_ANGLE: return VesselMaxDriftAngle;
    default: return 0;
    }
}

bool isHorizontalKey(int setting)
{
    switch (setting) {
    case VS::VESSEL_CCRP_A:
    case VS::VESSEL_CCRP_B:
    case VS::VESSEL_CCRP_C:
    case VS::VESSEL_CCRP_D:
    case VS::BARGE_IS_EXIST:
    case VS::BARGE_POSITION:
    case VS::BARGE_LENGTH:
    case VS::BARGE_WIDTH:
        return true;
    default:
        return false;
    }
}

bool isVerticalKey(int setting)
{
    switch (setting) {
    case VS::VESSEL_HEIGHT_MAX:
    case VS::VESSEL_DRAUGHT_CURRENT:
    case VS::VESSEL_DRAUGHT_MAX:
    case VS::VESSEL_CLEARENCE:
    case VS::VESSEL_DRAUGHT_DESIGNED_WATERLINE:
    case VS::BARGE_IS_EXIST:
    case VS::BARGE_HEIGHT_MAX:
    case VS::BARGE_DRAUGHT_CURRENT:
    case VS::BARGE_DRAUGHT_MAX:
    case VS::BARGE_CLEARENCE:
    case VS::BARGE_DRAUGHT_DESIGNED_WATERLINE:
        return true;
    default:
        return false;
    }
}

// Truncated toward zero; an offset that is no number, or beyond any ship, shifts nothing.
int wholeMetres(float offset)
{
    return std::isfinite(offset) && std::abs(offset) < 100000.0f ? static_cast<int>(offset) : 0;
}

VS* vesselSettings()
{
    settings::Settings* root = App::GetInstance()->GetSettings();
    return root != nullptr ? root->vesselSettings() : nullptr;
}

double setting(VS* vessel, VS::E_VesselSettings key)
{
    return vessel->getSetting(key).toDouble();
}

} // namespace

OwnShip::OwnShip(QObject* parent)
    : QObject(parent)
    , m_odometer(new Odometer(this))
{
    sensorsProc::registerSensorMetaTypes();
}

OwnShip::~OwnShip() = default;

void OwnShip::setTimeSource(utils::TimeSource* time)
{
    m_anchorRestoreTimer.reset();
    m_timeSource = time;
}

std::shared_ptr<IOwnShipObject> OwnShip::engineObject() const
{
    std::lock_guard<std::mutex> lock(m_engineMutex);
    return m_engine.lock();
}

void OwnShip::initialize()
{
    App* app = App::GetInstance();
    auto sdk = app->getSDKManager();
    if (!sdk) {
        return;
    }
    auto manager = sdk->getOwnShipManager();
    if (!manager) {
        ECS_LOG(ERROR) << "ownShipManager is nullptr";
        return;
    }
    std::shared_ptr<IOwnShipObject> object;
    manager->getOwnShip(object, 0);
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_engine = object;
    }
    if (!object) {
        ECS_LOG(ERROR) << "sdk ownship is nullptr";
        return;
    }

    settings::Settings* root = app->GetSettings();
    if (VS* vessel = root != nullptr ? root->vesselSettings() : nullptr) {
        for (int key = 0; key < VS::LENGTH; ++key) {
            if (!isHorizontalKey(key) && !isVerticalKey(key)) {
                onVesselSettingsChanged(key, vessel->getSetting(static_cast<VS::E_VesselSettings>(key)));
            }
        }
        updateVesselDimensions();
        updateVesselVerticalDimensions();
        connect(vessel, &VS::settingChanged, this, &OwnShip::onVesselSettingsChanged, Qt::UniqueConnection);
    }

    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings are nullptr";
    } else if (settings::CommonData* common = root->commonData()) {
        const double lat = common->getCommonData(settings::CommonData::VESSEL_LAST_LAT).toDouble();
        const double lon = common->getCommonData(settings::CommonData::VESSEL_LAST_LON).toDouble();
        object->setPosition(QGeoCoordinate(lat, lon));
        emit positionChanged(lat, lon);
    } else {
        ECS_LOG(ERROR) << "commonData is nullptr";
    }

    // The main scene takes a circle only once the chart is up; the timer is the own ship's,
    // so it cannot fire on a dead object.
    utils::TimeSource& time = m_timeSource != nullptr ? *m_timeSource : utils::TimeSource::system();
    m_anchorRestoreTimer = time.createTimer();
    m_anchorRestoreTimer->setTimeout([this] { restoreAnchorWatch(); });
    m_anchorRestoreTimer->start(kAnchorWatchRestoreMs);

    m_odometer->initialize(this);
}

double OwnShip::attribute(int code) const
{
    auto object = engineObject();
    if (!object) {
        return kNaN;
    }
    QVariant value;
    if (!object->getAttribute(code, value) || !value.canConvert<double>()) {
        return kNaN;
    }
    bool ok = false;
    const double result = value.toDouble(&ok);
    return ok ? result : 0.0;
}

bool OwnShip::writeAttribute(int code, double value)
{
    auto object = engineObject();
    return object && object->setAttribute(code, QVariant(value));
}

double OwnShip::cog() const { return attribute(VesselCog); }
double OwnShip::ctw() const { return attribute(VesselCtw); }
double OwnShip::hdg() const { return attribute(VesselHdg); }
double OwnShip::sog() const { return attribute(VesselSog); }
double OwnShip::stw() const { return attribute(VesselStw); }
double OwnShip::rot() const { return attribute(VesselRot); }
double OwnShip::ccrpA() const { return attribute(VesselCcrpA); }
double OwnShip::ccrpB() const { return attribute(VesselCcrpB); }
double OwnShip::ccrpC() const { return attribute(VesselCcrpC); }
double OwnShip::ccrpD() const { return attribute(VesselCcrpD); }
double OwnShip::safetyHeight() const { return attribute(VesselSafetyHeight); }
double OwnShip::safetyDepth() const { return attribute(VesselSafetyDepth); }

QGeoCoordinate OwnShip::position() const
{
    QGeoCoordinate result;
    auto object = engineObject();
    if (!object || !object->getPosition(result)) {
        return QGeoCoordinate();
    }
    return result;
}

std::shared_ptr<sensors::GnssDatumData> OwnShip::getDatumData() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_datum;
}

QString OwnShip::datumName() const
{
    int datum = kNoDatum;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_datum) {
            return QString();
        }
        datum = m_datum->localDatum;
    }
    switch (datum) {
    case 0: return QStringLiteral("WGS-84");
    case 1: return QStringLiteral("WGS-72");
    case 2: return QStringLiteral("SGS-85");
    case 3: return tr("PZ-90");
    case 4: return tr("User.");
    case 5: return tr("SK-42");
    default: return QString();
    }
}

QString OwnShip::talker() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_talker;
}

void OwnShip::writeAndAnnounce(int code, double value, void (OwnShip::*changed)(double))
{
    if (writeAttribute(code, value)) {
        emit(this->*changed)(value);
    }
}

void OwnShip::setCog(double value)
{
    writeAndAnnounce(VesselCog, value, &OwnShip::cogChanged);
}

void OwnShip::setSog(double value)
{
    writeAndAnnounce(VesselSog, value, &OwnShip::sogChanged);
}

void OwnShip::setCtw(double value)
{
    writeAndAnnounce(VesselCtw, value, &OwnShip::ctwChanged);
}

void OwnShip::setRot(double value)
{
    writeAndAnnounce(VesselRot, value, &OwnShip::rotChanged);
}

void OwnShip::setHdg(double value, double delta)
{
    if (writeAttribute(VesselHdg, value)) {
        m_deltaHeading.store(delta);
        emit hdgChanged(value);
    }
}

void OwnShip::setStw(double value, double delta)
{
    if (writeAttribute(VesselStw, value)) {
        m_deltaStw.store(delta);
        emit stwChanged(value);
    }
}

void OwnShip::setRMS(double value)
{
    if (fuzzyEqual(m_rms.load(), value)) {
        return;
    }
    m_rms.store(value);
    emit rmsChanged(value);
}

void OwnShip::setHdop(double value)
{
    if (m_hdop.load() != value) {
        m_hdop.store(value);
    }
}

void OwnShip::setGnssModeIndicator(sensors::GnssModeIndicator indicator)
{
    if (m_gnssModeIndicator.exchange(indicator) != indicator) {
        emit gnssModeIndicatorChanged(indicator);
    }
}

void OwnShip::setCompassModeIndicator(const sensors::GnssModeIndicator& indicator)
{
    if (m_compassModeIndicator.exchange(indicator) != indicator) {
        emit compassModeIndicatorChanged(indicator);
    }
}

void OwnShip::setIsHdgMagnetic(bool magnetic)
{
    if (m_isHdgMagnetic.exchange(magnetic) != magnetic) {
        emit isHdgMagneticChanged(magnetic);
    }
}

void OwnShip::setTalker(QString talker)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_talker == talker) {
            return;
        }
        m_talker = talker;
    }
    emit talkerChanged(talker);
}

void OwnShip::calcCoordOffset(double& lat, double& lon, int dx, int dy) const
{
    const double heading = hdg();
    if (heading > 360.0) {
        return;
    }
    const double x = -dx;
    const double y = -dy;
    const double d = std::sqrt(x * x + y * y);
    if (!(d > 0.0) || !(std::abs(heading) <= 360.0)) {
        return;
    }
    // Near the poles the longitude of a shift in metres is meaningless; the fix stays.
    if (!(std::abs(lat) <= kShiftLatitudeLimit)) {
        return;
    }
    const double bearing = (std::atan2(y, x) * 180.0 / kPi + heading) * kPi / 180.0;
    const double latBefore = lat;
    lat += d * std::cos(bearing) / kMetresPerDegreeLat;
    lon += d * std::sin(bearing) / kMetresPerDegreeLonAtEquator / std::cos(kPi * latBefore / 180.0);
    // A shift across the antimeridian stays a valid longitude.
    if (lon > 180.0) {
        lon -= 360.0;
    } else if (lon < -180.0) {
        lon += 360.0;
    }
}

void OwnShip::SetPosition(double lat, double lon, float offsetX, float offsetY, double deltaLat, double deltaLon)
{
    auto object = engineObject();
    if (!object) {
        return;
    }
    calcCoordOffset(lat, lon, wholeMetres(offsetX), wholeMetres(offsetY));
    object->setPosition(QGeoCoordinate(lat, lon));
    m_offsetX.store(offsetX);
    m_offsetY.store(offsetY);
    m_deltaLat.store(deltaLat);
    m_deltaLon.store(deltaLon);
    processAnchorWatch();
    emit positionChanged(lat, lon);
    emit positionFixed(lat, lon);
}

void OwnShip::setNoPosition()
{
    auto object = engineObject();
    if (!object) {
        return;
    }
    object->setPosition(QGeoCoordinate());
    m_offsetX.store(kNoOffset);
    m_offsetY.store(kNoOffset);
    emit positionChanged(kNaN, kNaN);
}

void OwnShip::updateVesselDimensions()
{
    auto object = engineObject();
    VS* vessel = vesselSettings();
    if (!object || vessel == nullptr) {
        return;
    }
    double a = setting(vessel, VS::VESSEL_CCRP_A);
    double b = setting(vessel, VS::VESSEL_CCRP_B);
    double c = setting(vessel, VS::VESSEL_CCRP_C);
    double d = setting(vessel, VS::VESSEL_CCRP_D);
    if (vessel->getSetting(VS::BARGE_IS_EXIST).toBool()) {
        const double length = setting(vessel, VS::BARGE_LENGTH);
        const double width = setting(vessel, VS::BARGE_WIDTH);
        const int where = vessel->getSetting(VS::BARGE_POSITION).toInt();
        if (where == 0 || where == 1) {
            if (length > a + b) {
                const double half = (a + b) / 2.0;
                a = a + length / 2.0 - half;
                b = b + length / 2.0 - half;
            }
            (where == 0 ? c : d) += width;
        } else if (where == 2 || where == 3) {
            if (width > c + d) {
                const double half = (c + d) / 2.0;
                c = c + width / 2.0 - half;
                d = d + width / 2.0 - half;
            }
            (where == 2 ? a : b) += length;
        }
    }
    object->setAttribute(VesselCcrpA, QVariant(a));
    object->setAttribute(VesselCcrpB, QVariant(b));
    object->setAttribute(VesselCcrpC, QVariant(c));
    object->setAttribute(VesselCcrpD, QVariant(d));
    emit dimensionsChanged();
}

void OwnShip::updateVesselVerticalDimensions()
{
    auto object = engineObject();
    VS* vessel = vesselSettings();
    if (!object || vessel == nullptr) {
        return;
    }
    const double dc = setting(vessel, VS::VESSEL_DRAUGHT_CURRENT);
    const double clearance = setting(vessel, VS::VESSEL_CLEARENCE);
    double safetyDepth = dc + clearance;
    double draught = dc;
    double safetyHeight = setting(vessel, VS::VESSEL_HEIGHT_MAX)
        + (setting(vessel, VS::VESSEL_DRAUGHT_DESIGNED_WATERLINE) - dc);
    if (vessel->getSetting(VS::BARGE_IS_EXIST).toBool()) {
        const double bdc = setting(vessel, VS::BARGE_DRAUGHT_CURRENT);
        const double bclr = setting(vessel, VS::BARGE_CLEARENCE);
        draught = std::max(bdc, dc);
        safetyDepth = std::max(bdc + bclr, dc + clearance);
        safetyHeight = std::max(safetyHeight, setting(vessel, VS::BARGE_HEIGHT_MAX)
                                                  - (bdc - setting(vessel, VS::BARGE_DRAUGHT_DESIGNED_WATERLINE)));
    }
    object->setAttribute(VesselDraught, QVariant(draught));
    object->setAttribute(VesselSafetyDepth, QVariant(safetyDepth));
    object->setAttribute(VesselSafetyHeight, QVariant(safetyHeight));
    emit verticalDimensionsChanged();
}

void OwnShip::onVesselSettingsChanged(int setting, QVariant value)
{
    if (const int code = engineCodeOf(setting)) {
        auto object = engineObject();
        if (!object || !object->setAttribute(code, value)) {
            ECS_LOG(ERROR) << "failed to set ownship attribute:" << setting;
        }
        return;
    }
    if (isHorizontalKey(setting)) {
        updateVesselDimensions();
    }
    if (isVerticalKey(setting)) {
        updateVesselVerticalDimensions();
    }
}

bool OwnShip::maneuverBasics(double& speed, double& drift, double& length, double& width, double& error,
                             int accuracy) const
{
    const double courseOverGround = cog();
    const double heading = hdg();
    const double overGround = sog();
    const double throughWater = stw();
    if ((std::isnan(heading) && std::isnan(courseOverGround)) || (std::isnan(overGround) && std::isnan(throughWater))) {
        return false;
    }
    speed = std::isnan(overGround) ? throughWater : overGround;
    const double course = std::isnan(courseOverGround) ? heading : courseOverGround;
    length = ccrpA() + ccrpB();
    width = ccrpC() + ccrpD();
    const double freshHeading = hdg();
    double delta = std::isnan(freshHeading) ? 0.0 : std::abs(ecsUtils::normalizeAngle180(course - freshHeading));
    if (std::isnan(delta)) {
        delta = 0.0;
    }
    if (delta > 90.0) {
        delta = 180.0 - delta;
    }
    drift = delta * kDegToRad;
    const double rmsValue = rms();
    error = std::sqrt(static_cast<double>(accuracy) * accuracy + rmsValue * rmsValue);
    return true;
}

bool OwnShip::getManeurZoneWidth(int accuracy, double& width) const
{
    double speed = 0, drift = 0, length = 0, beam = 0, error = 0;
    if (!maneuverBasics(speed, drift, length, beam, error, accuracy)) {
        return false;
    }
    const double run = speed * 3.0 * kKnotToMetresPerSecond;
    width = run + std::abs(beam * std::cos(drift) + length * std::sin(drift)) + error;
    return true;
}

bool OwnShip::getManeurZoneLength(int accuracy, double& length) const
{
    double speed = 0, drift = 0, shipLength = 0, beam = 0, error = 0;
    if (!maneuverBasics(speed, drift, shipLength, beam, error, accuracy)) {
        return false;
    }
    const double run = speed * 3.0 * kKnotToMetresPerSecond;
    length = shipLength * std::cos(drift) + beam * std::sin(drift) + run + error;
    return true;
}

void OwnShip::setDatumData(std::shared_ptr<sensors::GnssDatumData> record, const std::string& sensorName)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (record == m_datum) {
            return;
        }
        m_datum = record;
        m_datumSensorName = sensorName;
    }
    checkDatums();
    emit gnssDataChanged(record);
}

void OwnShip::checkDatums()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    std::shared_ptr<bam::IAlertKey> key;
    std::shared_ptr<sensors::GnssDatumData> datum;
    std::string sensorName;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        key = m_datumAlertKey;
        datum = m_datum;
        sensorName = m_datumSensorName;
    }
    if (!key) {
        auto made = alerts->createAlertKey("", kDatumAlertName, kDatumAlertId);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_datumAlertKey) {
            m_datumAlertKey = made;
        }
        key = m_datumAlertKey;
    }
    if (datum && datum->localDatum != kNoDatum && datum->localDatum != kDatumWgs84) {
        const QString prefix = sensorName.empty() ? QString() : QString::fromStdString(sensorName) + QLatin1Char(' ');
        const QString title = prefix + QStringLiteral(" different geodetic datum");
        const QString description = prefix + QLatin1Char(' ') + tr("Datum deviation");
        alerts->raiseAlert(key, 1, 0, L"Invaild datum", title.toStdWString(), description.toStdWString());
        emit datumChanged(false);
    } else {
        alerts->rectifyAlert(key);
        emit datumChanged(true);
    }
}

void OwnShip::resetPastTrack()
{
    auto object = engineObject();
    if (!object) {
        return;
    }
    object->clearPastTrack();
    auto sdk = App::GetInstance()->getSDKManager();
    if (!sdk) {
        return;
    }
    auto manager = sdk->getOwnShipManager();
    if (!manager) {
        ECS_LOG(ERROR) << "ownShipManager is nullptr";
        return;
    }
    std::shared_ptr<IOwnShipObject> second;
    if (!manager->getOwnShip(second, 1) || !second) {
        ECS_LOG(ERROR) << "sdk second ownship is nullptr";
        return;
    }
    second->clearPastTrack();
}

bool OwnShip::resetTripDistance()
{
    return m_odometer->resetTripDistance();
}

bool OwnShip::resetTotalDistance()
{
    return m_odometer->resetTotalDistance();
}

bool OwnShip::activateAnchorWatch(double radius)
{
    if (std::isnan(hdg())) {
        return false;
    }
    VS* vessel = vesselSettings();
    if (vessel == nullptr) {
        return false;
    }
    const QGeoCoordinate here = position();
    // Without a fix there is no anchor position; a circle around NaN would never alarm.
    if (!here.isValid()) {
        ECS_LOG(ERROR) << "ownship coordinates is invalid";
        return false;
    }
    double lat = here.latitude();
    double lon = here.longitude();
    calcCoordOffset(lat, lon, -anchorMetres(setting(vessel, VS::ANCHOR_X)),
                    -anchorMetres(setting(vessel, VS::ANCHOR_Y)));
    vessel->setSetting(VS::ANCHOR_WATCH_LAT, lat);
    vessel->setSetting(VS::ANCHOR_WATCH_LON, lon);
    vessel->setSetting(VS::ANCHOR_WATCH_RADIUS, radius);
    const bool started = startAnchorWatch(lat, lon, radius);
    if (started) {
        vessel->setSetting(VS::ANCHOR_WATCH_ENABLED, true);
        emit anchorWatchEnabledChanged(true, true);
    }
    return started;
}

bool OwnShip::startAnchorWatch(double lat, double lon, double radius)
{
    IChartScenesClient* gui = App::GetInstance()->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return false;
    }
    sdkScene->setParameter(kAnchorParamReset, false);
    sdkScene->setParameter(kAnchorParamRadius, radius);
    sdkScene->setParameter(kAnchorParamLat, lat);
    sdkScene->setParameter(kAnchorParamLon, lon);
    sdkScene->setParameter(kAnchorParamOn, true);
    sdkScene->update();
    return true;
}

void OwnShip::restoreAnchorWatch()
{
    VS* vessel = vesselSettings();
    if (vessel == nullptr || !vessel->getSetting(VS::ANCHOR_WATCH_ENABLED).toBool()) {
        return;
    }
    const bool started = startAnchorWatch(setting(vessel, VS::ANCHOR_WATCH_LAT), setting(vessel, VS::ANCHOR_WATCH_LON),
                                          setting(vessel, VS::ANCHOR_WATCH_RADIUS));
    vessel->setSetting(VS::ANCHOR_WATCH_ENABLED, started);
}

bool OwnShip::deactivateAnchorWatch()
{
    App* app = App::GetInstance();
    if (app == nullptr || !app->getSDKManager()) {
        return false;
    }
    settings::Settings* root = app->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    VS* vessel = root->vesselSettings();
    if (vessel == nullptr) {
        ECS_LOG(ERROR) << "vessel setting is nullptr";
        return false;
    }
    IChartScenesClient* gui = app->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    ISDKScene* sdkScene = scene != nullptr ? scene->getSDKScene() : nullptr;
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "main scene is nullptr";
        return false;
    }
    vessel->setSetting(VS::ANCHOR_WATCH_ENABLED, false);
    sdkScene->setParameter(kAnchorParamOn, false);
    sdkScene->update();
    if (auto alerts = app->getAlertsManager()) {
        std::shared_ptr<bam::IAlertKey> alarm;
        std::shared_ptr<bam::IAlertKey> escalation;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            alarm = m_anchorAlarmKey;
            escalation = m_anchorEscalationKey;
        }
        if (alarm) {
            alerts->removeAlert(alarm);
        }
        if (escalation) {
            alerts->removeAlert(escalation);
        }
    }
    emit anchorWatchEnabledChanged(false, false);
    return true;
}

void OwnShip::processAnchorWatch()
{
    auto object = engineObject();
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!object || !alerts) {
        return;
    }
    std::shared_ptr<bam::IAlertKey> alarm;
    std::shared_ptr<bam::IAlertKey> escalation;
    std::shared_ptr<bam::IAlertFilter> filter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        alarm = m_anchorAlarmKey;
        escalation = m_anchorEscalationKey;
        filter = m_anchorAlertFilter;
    }
    if (!alarm || !escalation || !filter) {
        // Made outside the lock: the alert manager is called with none held.
        if (!alarm) {
            alarm = alerts->createAlertKey("", kAnchorWatchAlertName, kAnchorWatchAlarmId);
        }
        if (!escalation) {
            escalation = alerts->createAlertKey("", kAnchorWatchAlertName, kAnchorWatchEscalationId);
        }
        if (!alarm || !escalation) {
            ECS_LOG(ERROR) << "failed to create anchor watch alert key";
            return;
        }
        filter = std::make_shared<AnchorWatchAlertFilter>(alarm, escalation);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_anchorAlarmKey = alarm;
        m_anchorEscalationKey = escalation;
        m_anchorAlertFilter = filter;
    }
    if (object->isAnchorWatchAlarm()) {
        if (!alerts->getAlerts(filter).empty()) {
            return;
        }
        alerts->removeAlert(escalation);
        const std::wstring text = L"Anchor watch";
        alerts->raiseAlertWithEscalation(alarm, 1, 0, text, text, tr("Anchor watch").toStdWString(), 0,
                                         kAnchorWatchEscalationMs, escalation);
    } else {
        alerts->rectifyAlert(alarm);
        alerts->rectifyAlert(escalation);
    }
}

} // namespace velmora::ecs::vessel
