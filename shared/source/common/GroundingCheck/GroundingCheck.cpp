/*
 * Looks ahead of the own ship for charted hazards as position fixes arrive, raises or rectifies
 * alerts and passes the results to the chart scene. A fix starts a job on the pool, and fixes
 * arriving while it runs collapse into one repeat. The job copies the settings, builds the check
 * area, has it searched, then tests the objects found against a strip as wide as the manoeuvring
 * zone. Settings, job flags, last results, object lists and alert keys each have their own mutex.
 * Stopping means no new jobs first, then a wait for the running one.
 */
#include "GroundingCheck/GroundingCheck.h"

#include <algorithm>
#include <cmath>

#include "Clients/IChartScenesClient.h"
#include "GroundingCheck/ChartObjectPaths.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "components/UKC/UKCManager.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/IGroundingCheckGeometryLayer.h"
#include "utils/GeoPolygonClipper.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs {

using GCS = settings::GroundingCheckSettings;
using utils::GeoPolygonClipper;

namespace {

constexpr int kGroundingCheckLayer = 17;
constexpr int kSafetyContourClass = 42;
constexpr int kSpecialConditionAttribute = 56;
constexpr int kSpecialConditionValue = 28;
constexpr int kRestrictionAttribute = 131;
constexpr int kRestrictionValue = 4;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kRadiansPerDegree = 1.0 / kDegreesPerRadian;

// Finds the point at a distance in nautical miles along an azimuth in degrees. When the geodesic
// fails, `out` stays untouched. When the result is no valid coordinate, `out` holds it and the
// return is still false, so callers must test the return value.
bool direct(ISdkManager& sdk, const QGeoCoordinate& from, double azimuth, double distanceNm, QGeoCoordinate& out)
{
    double lat = 0.0, lon = 0.0;
    if (!sdk.directGeodesicA(from.latitude(), from.longitude(), azimuth, distanceNm, lat, lon)) {
        return false;
    }
    out = QGeoCoordinate(lat, lon);
    return out.isValid();
}

// A value read as int: an int directly, another type converted; false when it cannot be.
bool attributeAsInt(const IChartObject& object, int code, int& out)
{
    QVariant value;
    if (!object.getAttribute(code, value) || !value.isValid()) {
        return false;
    }
    bool ok = false;
    const int converted = value.toInt(&ok);
    if (!ok) {
        return false;
    }
    out = converted;
    return true;
}

// The alert keys are replaced when the priority changes while a check job reads them.
std::shared_ptr<bam::IAlertKey> keyUnder(std::mutex& mutex, const std::shared_ptr<bam::IAlertKey>& key)
{
    // The key comes in by reference, so the copy is made while the lock is held. Taken by value,
    // it would be read before locking.
    std::lock_guard<std::mutex> lock(mutex);
    return key;
}

// Takes the objects `isOne` picks out of the list; true when there was one.
template <typename Predicate>
bool takeObjects(GroundingCheck::ObjectList& objects, Predicate isOne)
{
    // Every match goes, not just the first: one alert stands for all of them, and none is left to
    // count for the alert raised from the rest of the list.
    bool found = false;
    for (auto it = objects.begin(); it != objects.end();) {
        if (isOne(*it)) {
            it = objects.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found;
}

// The speed the look-ahead runs on: over the ground, else through the water; NaN when neither.
double speedOf(const vessel::OwnShip& ship)
{
    const double speed = ship.sog();
    // A speed of 0 over the ground counts as known and does not fall back to the speed through the
    // water.
    return std::isnan(speed) ? ship.stw() : speed;
}

} // namespace

// Maps a class code to the attribute values that make it a hazard. An empty inner map means the
// class alone is enough. The table is built on the first call, and the language makes that
// initialization thread-safe, so jobs can share it without a lock.
const GroundingCheck::HazardTable& GroundingCheck::hazardTable()
{
    static const HazardTable table = [] {
        HazardTable t;
        for (int code : {4,  5,  6,  7,  8,  9,  11, 14,  15,  16,  17,  18,  19,  21,   23,    27,    30,    34,
                         42, 43, 45, 46, 57, 61, 67, 68,  71,  76,  79,  82,  83,  87,   93,    98,    112,   120,
                         133, 150, 153, 159, 8195, 21384, 21385, 21386, 56000}) {
            // Indexing alone creates the entry, with no attribute conditions.
            t[code];
        }
        // From here on the class is not enough: class 38 counts only when its attribute 20 reads
        // 3, and class 84 when attribute 40 reads 6 or 7.
        t[38][20] = {3};
        t[66][32] = {5};
        t[84][40] = {6, 7};
        t[86][42] = {4};
        t[89][44] = {2};
        t[8200][8196] = {2};
        return t;
    }();
    return table;
}

// Each class listed here is also in hazardTable, and has to be: processSpecialConditionArea sees
// only objects that filterAlertObject let through, so a class added here alone would never raise
// the alert.
const std::vector<int>& GroundingCheck::specialConditionClasses()
{
    static const std::vector<int> classes{4, 27, 67, 68, 82, 83, 87, 112, 120, 133, 150};
    return classes;
}

// Indexes outside 0 to 5, negative ones included, get the largest value.
int GroundingCheck::catzocAccuracy(int index)
{
    switch (index) {
    case 0:
        return 0;
    case 1:
        return 5;
    case 2:
        return 20;
    case 3:
        return 50;
    case 4:
    case 5:
        return 500;
    default:
        return 1000;
    }
}

// Gives the accuracy that goes into the manoeuvring zone width, 0 when the zone of confidence is
// not used. The manual value replaces the table only for indexes above 2: with 300 entered, index
// 1 still gives 5, while index 3 gives 300 instead of 50.
int GroundingCheck::alertAccuracy(const Settings& settings, int catzocIndex)
{
    if (!settings.useCatzoc) {
        return 0;
    }
    if (catzocIndex > 2 && settings.catzocManualInput) {
        const double manual = std::trunc(settings.catzocManualValue);
        // NaN, infinity, negative values and fractions below 1 become 0, and 12.9 becomes 12. The
        // cap at a million keeps the cast within int, as converting a double outside that range is
        // undefined.
        return std::isfinite(manual) && manual > 0.0 ? static_cast<int>(std::min(manual, 1.0e6)) : 0;
    }
    return catzocAccuracy(catzocIndex);
}

GroundingCheck::GroundingCheck(QObject* parent) : GroundingCheckBase(parent) {}

GroundingCheck::~GroundingCheck()
{
    // The order matters. The flag keeps a running job from repeating, the disconnect keeps fixes
    // from starting another, and dropping the pending one ends the loop. The wait comes last
    // because the job works on this object's members through a captured `this`.
    m_running = false;
    QObject::disconnect(m_positionConnection);
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobPending = false;
    }
    waitForJobs();
}

// Loads the settings, subscribes to their changes and makes the alert keys. Returns false when the
// settings are missing, by which time the filter map is filled and the base class is already
// initialized. Missing chart settings do not count as a failure.
bool GroundingCheck::initialize()
{
    m_settingToFilter.clear();
    m_settingToFilter.insert(GCS::FILTER_NAVIGATIONAL_HAZARDS, NAVIGATIONAL_HAZARDS);
    // The mapping is by offset: the key two places after the first one gets the filter two places
    // after AREAS_SPECIAL_CONDITIONS. Both enums must therefore list this range in the same order
    // without gaps. A value added to just one of them would shift the filters that follow it. The
    // second loop below relies on the same rule.
    for (int key = GCS::FILTER_AREAS_WITH_SPECIAL_CONDITIONS; key <= GCS::FILTER_TRAFFIC_SEPARATION_ZONE; ++key) {
        m_settingToFilter.insert(static_cast<GCS::E_GroundingCheckSettings>(key),
                                 static_cast<GroundCheckFilters>(AREAS_SPECIAL_CONDITIONS + key -
                                                                 GCS::FILTER_AREAS_WITH_SPECIAL_CONDITIONS));
    }
    m_settingToFilter.insert(GCS::FILTER_SAFETY_CONTOUR, SAFETY_CONTOUR);
    for (int key = GCS::FILTER_USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST; key <= GCS::FILTER_MISCELLANEOUS;
         ++key) {
        m_settingToFilter.insert(
            static_cast<GCS::E_GroundingCheckSettings>(key),
            static_cast<GroundCheckFilters>(USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST + key -
                                            GCS::FILTER_USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST));
    }

    GroundingCheckBase::initialize();

    settings::Settings* root = App::GetInstance()->GetSettings();
    if (root == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return false;
    }
    GCS* gcSettings = root->groundingCheckSettings();
    if (gcSettings == nullptr) {
        ECS_LOG(ERROR) << "gcSettings is nullptr";
        return false;
    }
    for (GCS::E_GroundingCheckSettings key :
         {GCS::GUARD_ZONE_ANGLE, GCS::DISTANCE_TYPE, GCS::DISTANCE_LENGTH_VALUE, GCS::DISTANCE_TIME_VALUE,
          GCS::DRAW_CHECK_ZONE, GCS::DRAW_ALERT_BEAMS, GCS::ALERT_USE_CATZOC, GCS::ALERT_USE_CATZOC_MANUAL_INPUT,
          GCS::ALERT_CATZOC_MANUAL_INPUT_VALUE, GCS::ALERT_PRIORITY, GCS::DRAW_SECTOR}) {
        // The key is made once below; the first reading of the priority makes none.
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        applySettingLocked(key, gcSettings->getSetting(key));
    }
    for (int key = GCS::FILTER_NAVIGATIONAL_HAZARDS; key <= GCS::FILTER_MISCELLANEOUS; ++key) {
        const auto setting = static_cast<GCS::E_GroundingCheckSettings>(key);
        // A key without a mapping is skipped, because value() would return a default filter and
        // the setting would land on the wrong one.
        if (m_settingToFilter.contains(setting)) {
            std::lock_guard<std::mutex> lock(m_settingsMutex);
            m_settings.filters[m_settingToFilter.value(setting)] = gcSettings->getSetting(setting).toBool();
        }
    }
    // Dropping the earlier connection keeps a repeated call from applying each change twice.
    QObject::disconnect(m_settingsConnection);
    m_settingsConnection = connect(gcSettings, &GCS::settingChanged, this,
                                   [this](GCS::E_GroundingCheckSettings key, QVariant value) {
                                       onGroundingCheckSettingChanged(static_cast<int>(key), value);
                                   });

    m_alertsManager = App::GetInstance()->getAlertsManager();
    // Without an alerts manager the keys stay null, and raiseOrRectify then does nothing.
    if (!m_alertsManager.expired()) {
        createAlertKey();
    }

    // The current value goes through the same slot as later changes, so both are read alike.
    if (settings::ChartSettings* chart = root->chartSettings()) {
        onChartSettingChanged(settings::ChartSettings::OWNSHIP_VELOCITY_VECTOR_LENGTH,
                              chart->getSetting(settings::ChartSettings::OWNSHIP_VELOCITY_VECTOR_LENGTH));
        QObject::disconnect(m_chartSettingsConnection);
        m_chartSettingsConnection =
            connect(chart, &settings::ChartSettings::settingChanged, this,
                    [this](settings::ChartSettings::E_ChartSettings key, QVariant value) {
                        onChartSettingChanged(static_cast<int>(key), value);
                    });
    }
    return true;
}

void GroundingCheck::shutdown()
{
    // No further jobs: the own ship's fixes no longer arrive, and the one waiting is dropped.
    GroundingCheckBase::shutdown();
    {
        std::lock_guard<std::mutex> lock(m_jobMutex);
        m_jobPending = false;
    }
    // The wait has to come before the clearing below, since a job still running would store its
    // results and lists again afterwards.
    waitForJobs();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastResults.reset();
        m_lastParameters.reset();
    }
    std::lock_guard<std::mutex> lock(m_listsMutex);
    m_alertObjects.clear();
    m_maneurZoneObjects.clear();
    m_objectPaths.reset();
}

// Returns a copy taken under the lock, so the caller can walk it while a job replaces the list.
GroundingCheck::ObjectList GroundingCheck::alertObjects() const
{
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return m_alertObjects;
}

GroundingCheck::ObjectList GroundingCheck::maneurZoneObjects() const
{
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return m_maneurZoneObjects;
}

// Sharing the pointer is enough here: a job fills a new table before publishing it and does not
// change it afterwards. A caller holding the old one keeps it alive.
std::shared_ptr<const ChartObjectPaths> GroundingCheck::objectPaths() const
{
    std::lock_guard<std::mutex> lock(m_listsMutex);
    return m_objectPaths;
}

// Returns a snapshot. A job takes one at its start and passes it down, so a setting changed
// halfway through cannot mix old and new values in one check. The overloads without a Settings
// argument take their own.
GroundingCheck::Settings GroundingCheck::settings() const
{
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    return m_settings;
}

void GroundingCheck::waitForJobs()
{
    // Our own wait, not the pool's future: whoever waits then reads the job's results in an
    // order the thread sanitizer sees.
    m_jobs.waitForAll();
}

void GroundingCheck::onGroundingCheckSettingChanged(int key, QVariant value)
{
    const auto setting = static_cast<GCS::E_GroundingCheckSettings>(key);
    {
        std::lock_guard<std::mutex> lock(m_settingsMutex);
        applySettingLocked(setting, value);
    }
    // Done after the lock is released, because createAlertKey calls settings(), which takes the
    // same non-recursive mutex.
    if (setting == GCS::ALERT_PRIORITY) {
        createAlertKey();
    }
}

// The caller must hold m_settingsMutex. Values are converted by QVariant, so one that cannot be
// read as a number comes out as 0.
void GroundingCheck::applySettingLocked(GCS::E_GroundingCheckSettings key, const QVariant& value)
{
    Settings& s = m_settings;
    switch (key) {
    case GCS::ALERT_PRIORITY:
        // 0 selects warning and any other number caution.
        s.warningPriority = value.toInt() == 0;
        break;
    case GCS::DRAW_SECTOR:
        s.drawSector = value.toBool();
        break;
    case GCS::DRAW_CHECK_ZONE:
        s.drawCheckZone = value.toBool();
        m_drawCheckZone = s.drawCheckZone;
        break;
    case GCS::DRAW_ALERT_BEAMS:
        s.drawAlertBeams = value.toBool();
        break;
    case GCS::GUARD_ZONE_ANGLE:
        s.guardZoneAngle = value.toDouble();
        break;
    case GCS::DISTANCE_TYPE:
        s.distanceByLength = value.toInt() != 0;
        break;
    case GCS::DISTANCE_TIME_VALUE:
        s.distanceTime = value.toDouble();
        break;
    case GCS::DISTANCE_LENGTH_VALUE:
        s.distanceLength = value.toDouble();
        break;
    case GCS::ALERT_USE_CATZOC:
        s.useCatzoc = value.toBool();
        break;
    case GCS::ALERT_USE_CATZOC_MANUAL_INPUT:
        s.catzocManualInput = value.toBool();
        break;
    case GCS::ALERT_CATZOC_MANUAL_INPUT_VALUE:
        s.catzocManualValue = value.toDouble();
        break;
    default:
        // The remaining keys count only when they map to a filter. Others are ignored rather than
        // stored under a default filter.
        if (m_settingToFilter.contains(key)) {
            s.filters[m_settingToFilter.value(key)] = value.toBool();
        }
        break;
    }
}

// Takes over only the vector length. Other chart settings arrive through the same signal and are
// dropped here.
void GroundingCheck::onChartSettingChanged(int key, QVariant value)
{
    if (key != settings::ChartSettings::OWNSHIP_VELOCITY_VECTOR_LENGTH) {
        return;
    }
    std::lock_guard<std::mutex> lock(m_settingsMutex);
    m_settings.velocityVectorLength = value.toInt();
}

// Returns false only when there is no scenes client. When the client has no main scene yet the
// result is still true: the check runs and raises alerts without drawing, and the next fix tries
// the lookup again.
bool GroundingCheck::lookUpMainScene()
{
    if (m_mainScene.load() != nullptr) {
        return true;
    }
    IChartScenesClient* gui = App::GetInstance()->chartScenesClient();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui is nullptr";
        return false;
    }
    // Scene items are looked up where they live; the engine scene is stable once it exists.
    if (IScene* item = gui->getScene(QStringLiteral("main"), 0)) {
        m_mainScene = item->getSDKScene();
    }
    return true;
}

// The coordinates passed in are not used, since the job reads the position from the own ship when
// it runs. Three fixes arriving during one check lead to a single further check, so slow checks do
// not pile up in the pool.
void GroundingCheck::onOwnshipPositionChanged(double, double)
{
    if (!m_initialized || m_ukcManager == nullptr || !m_running) {
        return;
    }
    if (!lookUpMainScene()) {
        return;
    }
    // Testing and setting the flags under one lock ensures that at most one job is running.
    std::lock_guard<std::mutex> lock(m_jobMutex);
    if (m_jobRunning) {
        m_jobPending = true; // the waiting job reads the newest fix when it starts
        return;
    }
    m_jobRunning = true;
    m_jobs.start([this] { runJobs(); });
}

// Repeats the check while fixes have come in meanwhile. The decision to stop and the clearing of
// m_jobRunning happen under the lock the slot also takes. A fix therefore either sets the pending
// flag in time to be seen here, or finds no job running and starts one. None falls in between.
void GroundingCheck::runJobs()
{
    for (;;) {
        runCheckJob();
        std::lock_guard<std::mutex> lock(m_jobMutex);
        if (m_jobPending && m_running) {
            m_jobPending = false;
            continue;
        }
        m_jobPending = false;
        m_jobRunning = false;
        return;
    }
}

void GroundingCheck::runCheckJob()
{
    {
        // Released before the signal: a receiver on this thread reads the last result.
        std::lock_guard<std::mutex> lock(m_mutex);
        runCheckJobLocked();
    }
    emit groundingCheckFinished();
}

// Runs one check from own ship data to scene. The caller must hold m_mutex, and m_ukcManager must
// be set, which the slot checks before starting a job. A missing course, area or search result
// leaves `results` null, yet the scene is still updated, so it does not go on showing an earlier
// check.
void GroundingCheck::runCheckJobLocked()
{
    const Settings s = settings();
    auto parameters = std::make_shared<GroundingCheckParameters>();
    parameters->safetyDepth = m_ukcManager->safetyDepth();
    parameters->safetyContour = m_ukcManager->safetyContour();
    parameters->safetyHeight = m_ukcManager->safetyHeight();
    std::vector<QGeoCoordinate> alertPolygon;
    QGeoCoordinate portStart;
    QGeoCoordinate stbdStart;
    std::shared_ptr<IGroundingCheckResults> results;

    const double heading = m_ownShip->hdg();
    const double cog = m_ownShip->cog();
    if (!(std::isnan(heading) && std::isnan(cog))) {
        // The course over the ground has priority and heading stands in for it.
        // createCheckGeometry reads this field, so it must be set before the call.
        parameters->course = std::isnan(cog) ? heading : cog;
        if (createCheckGeometry(parameters, parameters->polygon, s)) {
            if (!m_gcManager->processGroundingCheck(parameters, results) || !results) {
                ECS_LOG(ERROR) << "failed to process gc";
                // A failed search may have filled the pointer, so it is reset before the scene and
                // the last results receive it.
                results.reset();
            } else {
                results->applyFilters(s.filters);
                // Needs the distance that createCheckGeometry stored in the parameters, so it
                // cannot run before it.
                if (!createAlertsGeometry(parameters, alertPolygon, portStart, stbdStart, s)) {
                    ECS_LOG(ERROR) << "failed to create gc alerts geometry";
                } else {
                    processAlertHazards(alertPolygon, results, s);
                }
            }
        }
    }

    if (ISDKScene* scene = m_mainScene.load()) {
        scene->setGroundingCheckResults(results, s.drawCheckZone);
        // The cast gives null when the layer is absent or of another type, and then nothing is
        // drawn on it.
        if (auto* layer = dynamic_cast<IGroundingCheckGeometryLayer*>(scene->getSceneLayer(kGroundingCheckLayer))) {
            drawAlertBeams(layer, parameters->course, portStart, stbdStart, s);
            drawSector(layer, parameters, s);
        }
    }
    m_lastResults = results;
    m_lastParameters = parameters;
}

// ---------------------------------------------------------------------------------------
// Geometry.

bool GroundingCheck::createCheckGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                                         std::vector<QGeoCoordinate>& polygon) const
{
    return createCheckGeometry(parameters, polygon, settings());
}

// Builds the closed outline of the search area: a rectangle reaching ahead of the ship with a half
// circle round its stern. The course is taken from the parameters, not from the own ship, and the
// distance and half width found are stored there for later steps. The polygon is emptied first and
// filled only on success.
bool GroundingCheck::createCheckGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                                         std::vector<QGeoCoordinate>& polygon, const Settings& s) const
{
    polygon.clear();
    auto sdk = m_sdk.lock();
    if (!sdk || !m_gcManager || m_ownShip == nullptr || !parameters) {
        return false;
    }
    // A zero, negative or unknown reach or opening gives no area.
    if (!(s.guardZoneAngle > 0.0)) {
        return false;
    }
    if (s.distanceByLength ? !(s.distanceLength > 0.0) : !(s.distanceTime > 0.0)) {
        return false;
    }
    const QGeoCoordinate position = m_ownShip->position();
    const double a = m_ownShip->ccrpA();
    const double b = m_ownShip->ccrpB();
    const double c = m_ownShip->ccrpC();
    const double d = m_ownShip->ccrpD();
    if (!position.isValid() || std::isnan(a) || std::isnan(b) || std::isnan(c) || std::isnan(d)) {
        return false;
    }
    const double course = parameters->course;
    if (!std::isfinite(course)) {
        return false;
    }
    double distance = 0.0;
    if (s.distanceByLength) {
        distance = s.distanceLength;
    } else {
        const double speed = speedOf(*m_ownShip);
        if (!(speed > 0.0)) {
            return false; // unknown or no way on: nothing ahead to look at
        }
        // The speed is in knots and the time in minutes: 12 knots for 15 minutes gives 3 nautical
        // miles.
        distance = speed * s.distanceTime / 60.0;
    }
    parameters->distance = distance;

    QGeoCoordinate origin = position;
    // Moves the origin from the ship's position to the middle of the stern: b metres astern and v
    // metres across, positive to starboard. With b = 30, c = 10 and d = 20, v is 5 and r about
    // 30.4 m. The angle is then about 9.5 degrees, so on course 0 the origin lies at azimuth
    // 170.5.
    const double v = (c + d) / 2.0 - c;
    const double r = std::sqrt(v * v + b * b);
    if (r != 0.0) {
        // Avoids dividing by zero when the position is at the stern itself. With v = 5 the angle
        // comes out at about 89.9 degrees, practically straight abeam.
        const double stern = b == 0.0 ? 0.01 : b;
        double angle = std::atan(std::abs(v) / stern) * kDegreesPerRadian;
        if (v < 0.0) {
            angle = -angle;
        }
        const double azimuth = ecsUtils::normalizeAngle((course - 180.0) - ecsUtils::normalizeAngle(angle));
        if (!direct(*sdk, position, azimuth, ecsUtils::convertMetersToNm(r), origin)) {
            return false;
        }
    }
    // Half the opening angle, measured at the full distance: 20 degrees over 3 miles gives
    // tan(10°) × 3, about 0.53 miles. The area keeps this width over its whole length instead of
    // narrowing towards the ship.
    const double halfWidth = std::tan(s.guardZoneAngle / 2.0 * kRadiansPerDegree) * distance;
    parameters->halfWidth = halfWidth;

    // Every vertex must be where it belongs: a failed geodesic leaves no half-built area.
    std::vector<QGeoCoordinate> out;
    QGeoCoordinate p1, p2, p3;
    // The port side starts at the origin, b metres behind the position, so b is added to its
    // length. The front edge then lies `distance` ahead of the position itself.
    if (!direct(*sdk, origin, ecsUtils::normalizeAngle(270.0 + course), halfWidth, p1)
        || !direct(*sdk, p1, ecsUtils::normalizeAngle(course), ecsUtils::convertMetersToNm(b) + distance, p2)
        || !direct(*sdk, p2, ecsUtils::normalizeAngle(course + 90.0), 2.0 * halfWidth, p3)) {
        return false;
    }
    out.push_back(p1);
    out.push_back(p2);
    out.push_back(p3);
    const double s180 = ecsUtils::normalizeAngle(course - 180.0);
    // Steps in whole degrees from starboard through astern to port, continuing the outline in the
    // direction of p1, p2, p3. Rounding inwards keeps the points within the half circle: on course
    // 45.5 the range 135.5 to 315.5 becomes 136 to 315. The start can be negative, which is why
    // each step is normalized.
    const int first = static_cast<int>(std::ceil(s180 - 90.0));
    const int last = static_cast<int>(std::floor(s180 + 90.0));
    for (int i = first; i <= last; ++i) {
        QGeoCoordinate p;
        if (!direct(*sdk, origin, ecsUtils::normalizeAngle(i), halfWidth, p)) {
            return false;
        }
        out.push_back(p);
    }
    // Repeats the first vertex to close the ring.
    out.push_back(p1);
    polygon = std::move(out);
    return true;
}

// Gives the distance in metres from the ship's position to the middle of the hull, measured across
// the course and positive to starboard. Without drift only c and d count: 10 and 20 give 5. Drift
// brings in the lengthwise part: with a = 100, b = 30 and a heading 10 degrees right of the
// course, the result is 35 × sin(10°) + 5 × cos(10°), about 11. A NaN heading or dimension gives
// NaN, which the caller has to handle.
double GroundingCheck::calculateCCRPoffset(double course, double heading) const
{
    if (m_ownShip == nullptr) {
        return 0.0;
    }
    const double a = m_ownShip->ccrpA();
    const double b = m_ownShip->ccrpB();
    const double c = m_ownShip->ccrpC();
    const double d = m_ownShip->ccrpD();
    const double delta = (heading - course) * kRadiansPerDegree;
    return ((a + b) / 2.0 - b) * std::sin(delta) + ((c + d) / 2.0 - c) * std::cos(delta);
}

bool GroundingCheck::createAlertsGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                                          std::vector<QGeoCoordinate>& polygon, QGeoCoordinate& portStart,
                                          QGeoCoordinate& stbdStart)
{
    return createAlertsGeometry(parameters, polygon, portStart, stbdStart, settings());
}

// Builds the strip used for alerts, as wide as the manoeuvring zone and as long as the distance in
// the parameters, and returns its two near corners as starts for the beams. It also refreshes
// m_catzoc, which is why it is not const. The polygon begins and ends at the ship's position, and
// processAlertHazards takes its reference longitude from that first vertex.
bool GroundingCheck::createAlertsGeometry(const std::shared_ptr<GroundingCheckParameters>& parameters,
                                          std::vector<QGeoCoordinate>& polygon, QGeoCoordinate& portStart,
                                          QGeoCoordinate& stbdStart, const Settings& s)
{
    polygon.clear();
    auto sdk = m_sdk.lock();
    if (!sdk || m_ownShip == nullptr || !parameters) {
        return false;
    }
    const QGeoCoordinate position = m_ownShip->position();
    const double heading = m_ownShip->hdg();
    const double cog = m_ownShip->cog();
    if (!position.isValid() || (std::isnan(heading) && std::isnan(cog))) {
        return false;
    }
    const double distance = parameters->distance;
    if (s.useCatzoc && m_gcManager) {
        int index = m_catzoc.load();
        std::shared_ptr<IChartObject> zone;
        // Only a successful lookup replaces the stored index, so the last known zone stays in
        // force where none is found.
        if (m_gcManager->getZoneOfConfidence(position, zone, index)) {
            m_catzoc = index;
        }
    }
    const int accuracy = alertAccuracy(s, m_catzoc.load());
    double widthM = 0.0;
    if (!m_ownShip->getManeurZoneWidth(accuracy, widthM) || !std::isfinite(widthM)) {
        return false;
    }
    const double width = ecsUtils::convertMetersToNm(widthM);
    const double course = std::isnan(cog) ? heading : cog;
    double offsetM = calculateCCRPoffset(course, heading);
    if (!std::isfinite(offsetM)) {
        offsetM = 0.0; // no heading: the hull's centre line is taken on the course line
    }
    const double offset = ecsUtils::convertMetersToNm(offsetM);
    const double port = ecsUtils::normalizeAngle(course + 270.0);
    const double starboard = ecsUtils::normalizeAngle(course + 90.0);

    QGeoCoordinate x1, x2, x3, x4;
    // The width is split unevenly so that the strip is centred on the hull, not on the position.
    // With a width of 0.10 and an offset of 0.01 miles, 0.04 lies to port and 0.06 to starboard.
    if (!direct(*sdk, position, port, width / 2.0 - offset, x1)
        || !direct(*sdk, x1, ecsUtils::normalizeAngle(course), distance, x2)
        || !direct(*sdk, x2, starboard, width, x3) || !direct(*sdk, position, starboard, width / 2.0 + offset, x4)) {
        return false;
    }
    polygon = {position, x1, x2, x3, x4, position};
    portStart = x1;
    stbdStart = x4;
    return true;
}

// ---------------------------------------------------------------------------------------
// Hazards and alerts.

bool GroundingCheck::processAlertHazards(const std::vector<QGeoCoordinate>& alertPolygon,
                                         const std::shared_ptr<IGroundingCheckResults>& results)
{
    return processAlertHazards(alertPolygon, results, settings());
}

// Sorts the objects found into those touching the alert strip and, among them, the hazards, then
// raises or rectifies the three alerts. Returns false without touching any alert when the alerts
// manager, the results, the polygon or the object list is missing.
bool GroundingCheck::processAlertHazards(const std::vector<QGeoCoordinate>& alertPolygon,
                                         const std::shared_ptr<IGroundingCheckResults>& results, const Settings& s)
{
    if (m_alertsManager.expired() || !results || alertPolygon.empty()) {
        return false;
    }
    {
        // Emptied before the objects are fetched, so readers see no objects of the last check when
        // that fails.
        std::lock_guard<std::mutex> lock(m_listsMutex);
        m_alertObjects.clear();
        m_maneurZoneObjects.clear();
    }
    ObjectList objects;
    if (!results->getObjects(objects)) {
        return false;
    }
    // Strip and objects are unwrapped around the same longitude, so that shapes on both sides of
    // the date line meet. Near a ship at 179.9, a vertex at -179.9 counts as 180.1.
    const double reference = alertPolygon.front().longitude();
    const GeoPolygonClipper::Path alertPath = GeoPolygonClipper::toPath(alertPolygon, reference);
    // The objects found are mostly those of the last check: their vertices are converted once.
    const std::shared_ptr<const ChartObjectPaths> previous = objectPaths();
    auto paths = std::make_shared<ChartObjectPaths>();
    GeoPolygonClipper::Path scratch;
    ObjectList zone;
    ObjectList hazards;
    for (const auto& object : objects) {
        if (!object) {
            continue;
        }
        paths->add(object, previous.get());
        // The pointer may refer to `scratch`, which the next object can overwrite, so it is good
        // for this pass only.
        const GeoPolygonClipper::Path* path = paths->pathOf(object, reference, scratch);
        if (path == nullptr) {
            continue;
        }
        bool hit = false;
        // A lone point has no edges to intersect, so it is tested for lying in the strip.
        if (path->size() == 1) {
            hit = GeoPolygonClipper::covers(alertPath, path->front());
        } else {
            // A line is its path, not the polygon it would close: a two-point line has no area.
            const bool open = object->getGeometryKind() == 2;
            hit = GeoPolygonClipper::intersects(*path, open, alertPath);
        }
        if (!hit || !m_running) {
            continue;
        }
        // The zone list takes whatever touches the strip, the hazard list only what the table
        // accepts.
        zone.push_back(object);
        if (filterAlertObject(object)) {
            hazards.push_back(object);
        }
    }
    // Both calls take their objects out of `hazards`, and only what remains raises the
    // navigational hazard alert. Each object thus counts for one alert at most. The contour goes
    // first, so a contour object that also meets a special condition is reported as a contour.
    processCrosingSafetyContour(hazards);
    processSpecialConditionArea(hazards);
    {
        // The lists and the paths change together under one lock. It is released before the alert
        // calls below, so the alerts manager is not called while readers are kept waiting. The
        // table stored here is the `previous` of the next check.
        std::lock_guard<std::mutex> lock(m_listsMutex);
        m_maneurZoneObjects = zone;
        m_alertObjects = hazards;
        m_objectPaths = std::move(paths);
    }
    const auto key = keyUnder(m_keysMutex, m_navigationalHazardKey);
    raiseOrRectify(key, !hazards.empty(), s.warningPriority ? bam::Warning : bam::Caution, bam::CategoryA,
                   L"Nav. hazard", L"Navigational hazard", QObject::tr("Navigational hazard"));
    return true;
}

// Accepts an object when its class is in the hazard table and, where the class has conditions,
// when an attribute has an accepted value. An object of class 66 passes only if attribute 32 reads
// 5. An attribute the object does not carry rejects it at once.
bool GroundingCheck::filterAlertObject(const std::shared_ptr<IChartObject>& object)
{
    int classCode = 0;
    if (!object || !object->getClassCode(classCode)) {
        return false;
    }
    const auto& table = hazardTable();
    const auto entry = table.find(classCode);
    if (entry == table.end()) {
        return false;
    }
    if (entry->second.empty()) {
        return true;
    }
    for (const auto& [attribute, accepted] : entry->second) {
        QVariant value;
        if (!object->getAttribute(attribute, value)) {
            return false;
        }
        bool ok = false;
        const unsigned number = value.toUInt(&ok);
        // A value that does not convert counts as 0, which none of the table's lists accept.
        if (std::find(accepted.begin(), accepted.end(), ok ? number : 0U) != accepted.end()) {
            return true;
        }
    }
    return false;
}

// Takes the contour objects out of the list and reports them as an alarm, whatever priority is set
// for navigational hazards. When none is found the alert is rectified, so it ends with the first
// check that meets no contour.
void GroundingCheck::processCrosingSafetyContour(ObjectList& objects)
{
    const bool found = takeObjects(objects, [](const std::shared_ptr<IChartObject>& object) {
        int classCode = 0;
        return object && object->getClassCode(classCode) && classCode == kSafetyContourClass;
    });
    const auto key = keyUnder(m_keysMutex, m_safetyContourKey);
    raiseOrRectify(key, found, bam::Alarm, bam::CategoryA, L"Safety contour", L"Crossing safety contour",
                   QObject::tr("Crossing safety contour"));
}

// Works like the contour step on what that step left over, with its own key and a fixed warning
// priority.
void GroundingCheck::processSpecialConditionArea(ObjectList& objects)
{
    const auto& special = specialConditionClasses();
    const bool found = takeObjects(objects, [&special](const std::shared_ptr<IChartObject>& object) {
        int classCode = 0;
        if (!object || !object->getClassCode(classCode)) {
            return false;
        }
        int value = 0;
        // One of three conditions is enough: attribute 56 reading 28, attribute 131 reading 4, or
        // a listed class. An attribute that is missing or not a number just fails its own
        // condition.
        return (attributeAsInt(*object, kSpecialConditionAttribute, value) && value == kSpecialConditionValue)
            || (attributeAsInt(*object, kRestrictionAttribute, value) && value == kRestrictionValue)
            || std::find(special.begin(), special.end(), classCode) != special.end();
    });
    const auto key = keyUnder(m_keysMutex, m_specialAreaKey);
    raiseOrRectify(key, found, bam::Warning, bam::CategoryB, L"Special area", L"Approaching Area in special conditions",
                   QObject::tr("Approaching Area in special conditions"));
}

// Called by each completed hazard pass, also when nothing has changed since the last one. Does
// nothing when the alerts manager is gone or the key has not been made.
void GroundingCheck::raiseOrRectify(const std::shared_ptr<bam::IAlertKey>& key, bool raise, int priority,
                                    int category, const std::wstring& shortText, const std::wstring& title,
                                    const QString& description)
{
    auto alerts = m_alertsManager.lock();
    if (!alerts || !key) {
        return;
    }
    if (raise) {
        alerts->raiseAlert(key, priority, category, shortText, title, description.toStdWString());
    } else {
        alerts->rectifyAlert(key);
    }
}

// Makes the keys for the three alerts. Warning and caution have different ids, so a changed
// priority needs a new navigational hazard key, while the other two are made once and kept. The
// caller must not hold m_settingsMutex, which settings() takes.
void GroundingCheck::createAlertKey()
{
    auto alerts = m_alertsManager.lock();
    if (!alerts) {
        ECS_LOG(ERROR) << "bam is nullptr";
        return;
    }
    const bool warning = settings().warningPriority;
    std::shared_ptr<bam::IAlertKey> previous;
    bool needContour = false;
    bool needSpecial = false;
    {
        // The lock covers only the look at the members. The calls to the alerts manager below are
        // made without it, so a job asking for a key does not wait for them.
        std::lock_guard<std::mutex> lock(m_keysMutex);
        previous = m_navigationalHazardKey;
        needContour = !m_safetyContourKey;
        needSpecial = !m_specialAreaKey;
    }
    // The alert under the old key is removed before the key is replaced, since later checks know
    // only the new one and could not rectify it.
    if (previous) {
        alerts->removeAlert(previous);
    }
    auto hazard = alerts->createAlertKey("", "Navigational hazard",
                                         warning ? kNavigationalHazardWarningId : kNavigationalHazardCautionId);
    std::shared_ptr<bam::IAlertKey> contour =
        needContour ? alerts->createAlertKey("", "Cross fasety contour", kSafetyContourId) : nullptr;
    std::shared_ptr<bam::IAlertKey> special =
        needSpecial ? alerts->createAlertKey("", "Special area", kSpecialAreaId) : nullptr;
    std::lock_guard<std::mutex> lock(m_keysMutex);
    m_navigationalHazardKey = hazard;
    if (contour) {
        m_safetyContourKey = contour;
    }
    if (special) {
        m_specialAreaKey = special;
    }
}

// ---------------------------------------------------------------------------------------
// Drawing.

bool GroundingCheck::drawAlertBeams(IGroundingCheckGeometryLayer* layer, double course,
                                    const QGeoCoordinate& portStart, const QGeoCoordinate& stbdStart) const
{
    return drawAlertBeams(layer, course, portStart, stbdStart, settings());
}

// Draws a line ahead from each near corner of the alert strip, as long as the way made in the
// velocity vector's time. Returns true also when the beams are cleared, and false only without the
// SDK or the layer.
bool GroundingCheck::drawAlertBeams(IGroundingCheckGeometryLayer* layer, double course,
                                    const QGeoCoordinate& portStart, const QGeoCoordinate& stbdStart,
                                    const Settings& s) const
{
    auto sdk = m_sdk.lock();
    if (!sdk || layer == nullptr) {
        return false;
    }
    // Four invalid coordinates take the place of the beams drawn before.
    const auto clear = [layer] {
        layer->setAlertBeams(QGeoCoordinate(), QGeoCoordinate(), QGeoCoordinate(), QGeoCoordinate());
        return true;
    };
    // The start points are invalid when no alert strip was built in this check, so beams of an
    // earlier position do not stay on the chart.
    if (!s.drawAlertBeams || s.velocityVectorLength == 0 || !portStart.isValid() || !stbdStart.isValid()
        || m_ownShip == nullptr) {
        return clear();
    }
    const double speed = speedOf(*m_ownShip);
    if (std::isnan(speed)) {
        return clear();
    }
    // The vector length is in seconds and the speed in knots: 360 seconds at 10 knots gives 1
    // nautical mile.
    const double length = s.velocityVectorLength * speed / 3600.0;
    QGeoCoordinate portEnd, stbdEnd;
    // Both ends must be found, otherwise neither beam is shown.
    if (!direct(*sdk, portStart, course, length, portEnd) || !direct(*sdk, stbdStart, course, length, stbdEnd)) {
        return clear();
    }
    layer->setAlertBeams(portStart, portEnd, stbdStart, stbdEnd);
    return true;
}

bool GroundingCheck::drawSector(IGroundingCheckGeometryLayer* layer,
                                const std::shared_ptr<GroundingCheckParameters>& parameters) const
{
    return drawSector(layer, parameters, settings());
}

// Draws the guard zone angle as a sector from the ship's position, using the course and distance
// of this check. The outline is handed over even when it is empty, which is the case when the
// sector is switched off or the position is invalid.
bool GroundingCheck::drawSector(IGroundingCheckGeometryLayer* layer,
                                const std::shared_ptr<GroundingCheckParameters>& parameters, const Settings& s) const
{
    auto sdk = m_sdk.lock();
    if (!sdk || layer == nullptr || !parameters) {
        return false;
    }
    std::vector<QGeoCoordinate> outline;
    const QGeoCoordinate position = m_ownShip != nullptr ? m_ownShip->position() : QGeoCoordinate();
    if (s.drawSector && position.isValid()) {
        const double angle = s.guardZoneAngle;
        const double half = angle / 2.0;
        outline.push_back(position);
        const double from = ecsUtils::normalizeAngle(parameters->course - half);
        const double to = ecsUtils::normalizeAngle(half + parameters->course);
        if (angle > 0.0 && parameters->distance > 0.0) {
            // One step for each 5 degrees, within limits: 20 degrees give 4 steps, 10 degrees are
            // raised to 3, and 190 degrees are held at 37.
            const int n = std::clamp(static_cast<int>(angle / 5.0), 3, 37);
            for (int i = 0; i <= n; ++i) {
                const double share = static_cast<double>(i) / n;
                // When the sector spans north, `to` is smaller than `from` and the span is taken
                // through 360. Course 5 with a half angle of 10 runs from 355 to 15: the middle
                // step gives 365, brought back to 5 below.
                double azimuth = to >= from ? from + share * (to - from) : from + share * (360.0 - from + to);
                if (azimuth >= 360.0) {
                    azimuth -= 360.0;
                }
                QGeoCoordinate p;
                // A point that fails is left out and the arc goes on, unlike the check area, where
                // one failure gives up the whole outline.
                if (direct(*sdk, position, azimuth, parameters->distance, p)) {
                    outline.push_back(p);
                }
            }
        }
        // Back to the position, which closes the sector. Without a positive angle or distance the
        // outline is just the position twice.
        outline.push_back(position);
    }
    layer->setSector(outline);
    return true;
}

} // namespace velmora::ecs
