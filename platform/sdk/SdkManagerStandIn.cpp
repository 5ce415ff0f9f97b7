/*
 * Builds the ten managers once, wires them to each other and to the engine, and hands them out
 * through a check for managers switched off by name. The geodesic methods share one pattern: use
 * up an armed failure, check the input, compute in metres with GeographicLib, then write the
 * results in nautical miles and normalised degrees. Results are written only on success, so a
 * caller's variables keep their values when a call returns false. One mutex guards the
 * switched-off names, the armed failures and the language.
 */
#include "SdkManagerStandIn.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/Math.hpp>
#include <GeographicLib/Rhumb.hpp>

#include <cmath>

#include "managers/AisManagerStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "managers/DictionariesStandIn.h"
#include "managers/GroundCheckManagerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "managers/ObservationManagerStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "SdkEngine.h"
#include "managers/RadarOverlayManagerStandIn.h"
#include "managers/RoutesManagerStandIn.h"
#include "managers/SencManagerStandIn.h"
#include "sdk/IChartDataSet.h"

namespace platform {

namespace {

// Divides metres into nautical miles and multiplies them back: 3704 m is 2 nautical miles.
constexpr double kMetresPerNm = 1852.0;

// These strings must match the ones the getters pass to handOut; a name missing here could not be
// switched off.
const char* const kManagerNames[] = {"SencManager",         "ManualUpdateManager", "OwnShipManager",
                                     "RoutesManager",       "AisManager",          "ArpaManager",
                                     "RadarOverlayManager", "GroundCheckManager",  "Dictionaries",
                                     "ObservationManager"};

bool isKnownManager(const std::string& name)
{
    for (const char* known : kManagerNames) {
        if (name == known) {
            return true;
        }
    }
    return false;
}

// Longitude only has to be finite, since any turn count is meaningful: 190 is the same meridian as
// -170. The isfinite test also rejects NaN.
bool validLatLon(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0;
}

// 0 <= a < 360
double azimuth360(double a)
{
    // fmod keeps the sign of its first argument, so -90 stays -90 and becomes 270 below, while 450
    // becomes 90 directly.
    double r = std::fmod(a, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    // A tiny negative remainder such as -1e-17 rounds to exactly 360.0 when 360 is added, which
    // would break the upper limit.
    return r >= 360.0 ? 0.0 : r;
}

// -180 <= a < 180
double longitude180(double lon)
{
    // Shifting by 180 turns the range into 0 to 360 for fmod: 190 gives 370, then 10, then -170.
    // The upper edge folds over, so 180 comes out as -180.
    double r = std::fmod(lon + 180.0, 360.0);
    if (r < 0.0) {
        r += 360.0;
    }
    return r - 180.0;
}

} // namespace

// Members are initialised in the order the header declares them. The observation manager is built
// from m_ownShip, so m_ownShip has to be declared before it.
SdkManagerStandIn::SdkManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine)
    : m_log(log)
    , m_senc(std::make_shared<SencManagerStandIn>(log, engine))
    , m_manualUpdate(std::make_shared<ManualUpdateManagerStandIn>(log))
    , m_ownShip(std::make_shared<OwnShipManagerStandIn>(log))
    , m_routes(std::make_shared<RoutesManagerStandIn>(log, engine))
    , m_ais(std::make_shared<AisManagerStandIn>(log))
    , m_arpa(std::make_shared<ArpaManagerStandIn>(log))
    , m_radarOverlay(std::make_shared<RadarOverlayManagerStandIn>(log))
    , m_groundCheck(std::make_shared<GroundCheckManagerStandIn>(engine))
    , m_dictionaries(std::make_shared<DictionariesStandIn>())
    , m_observation(std::make_shared<ObservationManagerStandIn>(m_ownShip))
{
    // An engine that has already expired is skipped; the AIS and ARPA managers still get the own
    // ship below.
    if (auto shared = engine.lock()) {
        shared->setOwnShip(m_ownShip->object(0));
    }
    m_ais->setOwnShip(m_ownShip->object(0));
    m_arpa->setOwnShip(m_ownShip->object(0));
    // Manual updates refer to the cells the chart engine has, fixture and installed.
    const std::weak_ptr<SencManagerStandIn> senc = m_senc;
    // The callback holds the SENC manager weakly, so the manual update manager does not keep it
    // alive. It asks for the datasets each time it runs, and so sees the cells present at that
    // moment. If the manager is gone or getDatasets returns false, the list is empty; a dataset
    // whose getCells returns false is left out.
    m_manualUpdate->setCellSource([senc] {
        std::vector<std::shared_ptr<IChartCell>> cells;
        const auto shared = senc.lock();
        std::vector<std::shared_ptr<IChartDataSet>> datasets;
        if (shared && shared->getDatasets(datasets)) {
            for (const auto& dataset : datasets) {
                std::vector<std::shared_ptr<IChartCell>> ofDataset;
                if (dataset && dataset->getCells({}, ofDataset)) {
                    cells.insert(cells.end(), ofDataset.begin(), ofDataset.end());
                }
            }
        }
        return cells;
    });
}

SdkManagerStandIn::~SdkManagerStandIn() = default;

// Returns null for a manager that was switched off. The lock is needed for m_absent only, as the
// manager pointers are const. A pointer handed out earlier is not taken back.
template <class T>
std::shared_ptr<T> SdkManagerStandIn::handOut(const char* name, const std::shared_ptr<T>& manager) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_absent.count(name) != 0) {
        return nullptr;
    }
    return manager;
}

std::shared_ptr<ISencManager> SdkManagerStandIn::getSencManager() { return handOut<ISencManager>("SencManager", m_senc); }

std::shared_ptr<IManualUpdateManager> SdkManagerStandIn::getManualUpdateManager()
{
    return handOut<IManualUpdateManager>("ManualUpdateManager", m_manualUpdate);
}

std::shared_ptr<IOwnShipManager> SdkManagerStandIn::getOwnShipManager()
{
    return handOut<IOwnShipManager>("OwnShipManager", m_ownShip);
}

std::shared_ptr<IRoutesManager> SdkManagerStandIn::getRoutesManager()
{
    return handOut<IRoutesManager>("RoutesManager", m_routes);
}

std::shared_ptr<IAisManager> SdkManagerStandIn::getAisManager() { return handOut<IAisManager>("AisManager", m_ais); }

std::shared_ptr<IArpaManager> SdkManagerStandIn::getArpaManager() { return handOut<IArpaManager>("ArpaManager", m_arpa); }

std::shared_ptr<IRadarOverlayManager> SdkManagerStandIn::getRadarOverlayManager()
{
    return handOut<IRadarOverlayManager>("RadarOverlayManager", m_radarOverlay);
}

std::shared_ptr<IGroundCheckManager> SdkManagerStandIn::getGroundCheckManager()
{
    return handOut<IGroundCheckManager>("GroundCheckManager", m_groundCheck);
}

std::shared_ptr<IDictionaries> SdkManagerStandIn::getDictionaries()
{
    return handOut<IDictionaries>("Dictionaries", m_dictionaries);
}

std::shared_ptr<IObservationManager> SdkManagerStandIn::getObservationManager()
{
    return handOut<IObservationManager>("ObservationManager", m_observation);
}

bool SdkManagerStandIn::consumeFailure(const char* operation) const
{
    // Fast path without the lock for the usual case of nothing armed. A count above zero only says
    // that some operation is armed, so the name is still looked up below.
    if (m_failuresArmed.load(std::memory_order_acquire) == 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_failNext.find(operation);
    if (it == m_failNext.end()) {
        return false;
    }
    // Erasing by iterator removes one entry. Arming the same operation twice therefore fails two
    // calls, whereas erasing by value would drop both at once.
    m_failNext.erase(it);
    m_failuresArmed.fetch_sub(1, std::memory_order_release);
    return true;
}

bool SdkManagerStandIn::inverseGeodesicA(double lat1, double lon1, double lat2, double lon2, double& distanceNm,
                                         double& azimuth, double& reverseAzimuth) const
{
    // The armed failure is tested first, so it is used up even by a call whose coordinates would
    // have been refused anyway.
    if (consumeFailure("inverseGeodesicA") || !validLatLon(lat1, lon1) || !validLatLon(lat2, lon2)) {
        return false;
    }
    double s12 = 0.0, azi1 = 0.0, azi2 = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
    // Callers may pass one variable for both azimuths: compute first, write last.
    double forward = 0.0, reverse = 0.0;
    // Coincident points have no direction, so both azimuths stay 0 and the call still succeeds
    // with distance 0.
    if (s12 > 0.0) {
        forward = azimuth360(azi1);
        // azi2 is the direction of travel on arrival at the second point, so the way back is that
        // plus 180. From 0N 0E to 0N 1E both azimuths are 90: forward is 90, reverse 270, and the
        // distance about 60.1 nautical miles.
        reverse = azimuth360(azi2 + 180.0);
    }
    distanceNm = s12 / kMetresPerNm;
    azimuth = forward;
    reverseAzimuth = reverse;
    return true;
}

bool SdkManagerStandIn::directGeodesicA(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                                        double& lon2) const
{
    if (consumeFailure("directGeodesicA") || !validLatLon(lat, lon) || !std::isfinite(azimuth)
        || !std::isfinite(distanceNm)) {
        return false;
    }
    double outLat = 0.0, outLon = 0.0;
    GeographicLib::Geodesic::WGS84().Direct(lat, lon, azimuth, distanceNm * kMetresPerNm, outLat, outLon);
    if (!std::isfinite(outLat) || !std::isfinite(outLon)) {
        return false;
    }
    lat2 = outLat;
    // Folds a longitude of exactly 180 to -180, so that the antimeridian has one value.
    lon2 = longitude180(outLon);
    return true;
}

// Works like inverseGeodesicA but along a rhumb line. From 60N 0E to 60N 10E it gives 90 and 270,
// where the geodesic starts at about 85.7.
bool SdkManagerStandIn::inverseGeodesicB(double lat1, double lon1, double lat2, double lon2, double& distanceNm,
                                         double& azimuth, double& reverseAzimuth) const
{
    if (consumeFailure("inverseGeodesicB") || !validLatLon(lat1, lon1) || !validLatLon(lat2, lon2)) {
        return false;
    }
    double s12 = 0.0, azi12 = 0.0;
    GeographicLib::Rhumb::WGS84().Inverse(lat1, lon1, lat2, lon2, s12, azi12);
    if (!std::isfinite(s12) || !std::isfinite(azi12)) {
        return false;
    }
    double forward = 0.0, reverse = 0.0;
    if (s12 > 0.0) {
        // A rhumb line keeps its azimuth: the way back is the opposite course.
        forward = azimuth360(azi12);
        reverse = azimuth360(azi12 + 180.0);
    }
    distanceNm = s12 / kMetresPerNm;
    azimuth = forward;
    reverseAzimuth = reverse;
    return true;
}

bool SdkManagerStandIn::directGeodesicB(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                                        double& lon2) const
{
    // Any finite azimuth passes, as does a negative distance, which runs the line backwards.
    if (consumeFailure("directGeodesicB") || !validLatLon(lat, lon) || !std::isfinite(azimuth)
        || !std::isfinite(distanceNm)) {
        return false;
    }
    double outLat = 0.0, outLon = 0.0;
    GeographicLib::Rhumb::WGS84().Direct(lat, lon, azimuth, distanceNm * kMetresPerNm, outLat, outLon);
    // A rhumb line through a pole has no end point.
    if (!std::isfinite(outLat) || !std::isfinite(outLon)) {
        return false;
    }
    lat2 = outLat;
    lon2 = longitude180(outLon);
    return true;
}

void SdkManagerStandIn::setLanguage(const std::string& language)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_language = language;
    }
    // Recorded after the lock is released, so the two mutexes are not held together, and after the
    // store, so whoever sees the entry can read the new language.
    m_log->record("SdkManager::setLanguage(" + language + ")");
}

std::string SdkManagerStandIn::getPresentationLibraryInfo() const
{
    return "S-52 Presentation Library 4.0 (chart-engine stand-in)";
}

bool SdkManagerStandIn::setManagerAvailable(const std::string& name, bool available)
{
    if (!isKnownManager(name)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (available) {
        m_absent.erase(name);
    } else {
        m_absent.insert(name);
    }
    return true;
}

bool SdkManagerStandIn::isManagerAvailable(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The name check matters: an unknown name is not in m_absent and would otherwise count as
    // available.
    return isKnownManager(name) && m_absent.count(name) == 0;
}

// The name has to equal the string a geodesic method passes to consumeFailure, which is its own
// method name.
void SdkManagerStandIn::failNext(const std::string& operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failNext.insert(operation);
    // The entry is inserted before the count rises, both under the lock, so a thread that sees the
    // count finds the entry once it gets the mutex.
    m_failuresArmed.fetch_add(1, std::memory_order_release);
}

std::string SdkManagerStandIn::language() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_language;
}

} // namespace platform
