/*
 * Declares the engine's entry object with two ways to its managers. The interface getters go
 * through handOut and return null for a manager that was switched off, while the accessors with
 * concrete types ignore that switch, so a test can still prepare or inspect such a manager.
 * failNext arms a failure that consumeFailure uses up in the next matching geodesic call. The
 * managers are created in the constructor and stay the same objects for the life of this one.
 */
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "SdkCallLog.h"
#include "sdk/ISdkManager.h"

namespace platform {

// Forward declarations are enough for the shared_ptr members; code that calls into a concrete
// manager has to include that manager's own header.
class SdkEngine;
class SencManagerStandIn;
class ManualUpdateManagerStandIn;
class OwnShipManagerStandIn;
class RoutesManagerStandIn;
class AisManagerStandIn;
class ArpaManagerStandIn;
class RadarOverlayManagerStandIn;
class GroundCheckManagerStandIn;
class DictionariesStandIn;
class ObservationManagerStandIn;

// The chart engine's entry object: hands out its managers (each can be made absent) and
// computes geodesics with GeographicLib on WGS-84.
class SdkManagerStandIn : public ISdkManager {
public:
    // The engine is taken weakly, so it may own or outlive this object without a reference cycle.
    // The log is shared with the managers that record into it.
    SdkManagerStandIn(std::shared_ptr<SdkCallLog> log, std::weak_ptr<SdkEngine> engine);
    ~SdkManagerStandIn() override;

    // Like the other interface getters, this can return null, so callers have to check the result.
    std::shared_ptr<ISencManager> getSencManager() override;
    std::shared_ptr<IManualUpdateManager> getManualUpdateManager() override;
    std::shared_ptr<IOwnShipManager> getOwnShipManager() override;
    std::shared_ptr<IRoutesManager> getRoutesManager() override;
    std::shared_ptr<IAisManager> getAisManager() override;
    std::shared_ptr<IArpaManager> getArpaManager() override;
    std::shared_ptr<IRadarOverlayManager> getRadarOverlayManager() override;
    std::shared_ptr<IGroundCheckManager> getGroundCheckManager() override;
    std::shared_ptr<IDictionaries> getDictionaries() override;
    std::shared_ptr<IObservationManager> getObservationManager() override;

    // The A pair follows the geodesic, the B pair the rhumb line. Distances are nautical miles,
    // angles degrees; resulting azimuths lie from 0 up to but not including 360. The reverse
    // azimuth is the course at the second point back to the first. On false the outputs are
    // untouched.
    bool inverseGeodesicA(double lat1, double lon1, double lat2, double lon2, double& distanceNm, double& azimuth,
                          double& reverseAzimuth) const override;
    // The resulting longitude lies from -180 up to but not including 180, whatever turn the input
    // longitude was given in.
    bool directGeodesicA(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                         double& lon2) const override;
    bool inverseGeodesicB(double lat1, double lon1, double lat2, double lon2, double& distanceNm, double& azimuth,
                          double& reverseAzimuth) const override;
    bool directGeodesicB(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                         double& lon2) const override;
    void setLanguage(const std::string& language) override;
    std::string getPresentationLibraryInfo() const override;

    // Test control.
    // Manager names: "SencManager", "ManualUpdateManager", "OwnShipManager", "RoutesManager",
    // "AisManager", "ArpaManager", "RadarOverlayManager", "GroundCheckManager", "Dictionaries",
    // "ObservationManager". False for an unknown name.
    bool setManagerAvailable(const std::string& name, bool available);
    // False both for a manager switched off and for an unknown name.
    bool isManagerAvailable(const std::string& name) const;
    // The next call of the named geodesic ("inverseGeodesicA", ...) fails.
    void failNext(const std::string& operation);
    std::string language() const;

    // The concrete accessors read const members, so they need no lock.
    std::shared_ptr<SencManagerStandIn> sencManager() const { return m_senc; }
    std::shared_ptr<ManualUpdateManagerStandIn> manualUpdateManager() const { return m_manualUpdate; }
    std::shared_ptr<OwnShipManagerStandIn> ownShipManager() const { return m_ownShip; }
    std::shared_ptr<RoutesManagerStandIn> routesManager() const { return m_routes; }
    std::shared_ptr<AisManagerStandIn> aisManager() const { return m_ais; }
    std::shared_ptr<ArpaManagerStandIn> arpaManager() const { return m_arpa; }
    std::shared_ptr<RadarOverlayManagerStandIn> radarOverlayManager() const { return m_radarOverlay; }
    std::shared_ptr<GroundCheckManagerStandIn> groundCheckManager() const { return m_groundCheck; }
    std::shared_ptr<DictionariesStandIn> dictionaries() const { return m_dictionaries; }
    std::shared_ptr<ObservationManagerStandIn> observationManager() const { return m_observation; }

private:
    // The body is in the source file, so it can be instantiated only there, by the interface
    // getters.
    template <class T>
    std::shared_ptr<T> handOut(const char* name, const std::shared_ptr<T>& manager) const;
    // True if a failure was armed for this operation, and removes it, so a caller must ask exactly
    // once per call.
    bool consumeFailure(const char* operation) const;

    const std::shared_ptr<SdkCallLog> m_log;
    const std::shared_ptr<SencManagerStandIn> m_senc;
    const std::shared_ptr<ManualUpdateManagerStandIn> m_manualUpdate;
    // Must stay above m_observation, which is constructed from it.
    const std::shared_ptr<OwnShipManagerStandIn> m_ownShip;
    const std::shared_ptr<RoutesManagerStandIn> m_routes;
    const std::shared_ptr<AisManagerStandIn> m_ais;
    const std::shared_ptr<ArpaManagerStandIn> m_arpa;
    const std::shared_ptr<RadarOverlayManagerStandIn> m_radarOverlay;
    const std::shared_ptr<GroundCheckManagerStandIn> m_groundCheck;
    const std::shared_ptr<DictionariesStandIn> m_dictionaries;
    const std::shared_ptr<ObservationManagerStandIn> m_observation;

    // Guards m_absent, m_failNext and m_language. It is not recursive, so a method holding it must
    // not call another that locks it.
    mutable std::mutex m_mutex;
    // Holds the names switched off; empty at the start, so every manager is available by default.
    std::set<std::string> m_absent;
    // A multiset, so one operation can be armed several times. It is mutable because the const
    // geodesic methods use up entries. Its size and m_failuresArmed have to change together under
    // the mutex.
    mutable std::multiset<std::string> m_failNext;
    // How many failures are armed, read without the lock: the geodesic calls come by the
    // thousand from several threads and must not queue on the mutex for nothing.
    mutable std::atomic<int> m_failuresArmed{0};
    std::string m_language;
};

} // namespace platform
