#pragma once

#include <memory>
#include <string>

class ISencManager;
class IManualUpdateManager;
class IOwnShipManager;
class IRoutesManager;
class IAisManager;
class IArpaManager;
class IRadarOverlayManager;
class IGroundCheckManager;
class IDictionaries;
class IObservationManager;

// The chart engine's entry object: its managers and geodesics (degrees and nautical miles;
// A is the WGS-84 geodesic, B the WGS-84 rhumb line).
class ISdkManager {
public:
    virtual ~ISdkManager() = default;
    // Empty when the manager is absent: callers log and skip.
    virtual std::shared_ptr<ISencManager> getSencManager() = 0;
    virtual std::shared_ptr<IManualUpdateManager> getManualUpdateManager() = 0;
    virtual std::shared_ptr<IOwnShipManager> getOwnShipManager() = 0;
    virtual std::shared_ptr<IRoutesManager> getRoutesManager() = 0;
    virtual std::shared_ptr<IAisManager> getAisManager() = 0;
    virtual std::shared_ptr<IArpaManager> getArpaManager() = 0;
    virtual std::shared_ptr<IRadarOverlayManager> getRadarOverlayManager() = 0;
    virtual std::shared_ptr<IGroundCheckManager> getGroundCheckManager() = 0;
    virtual std::shared_ptr<IDictionaries> getDictionaries() = 0;
    virtual std::shared_ptr<IObservationManager> getObservationManager() = 0;

    virtual bool inverseGeodesicA(double lat1, double lon1, double lat2, double lon2, double& distanceNm,
                                  double& azimuth, double& reverseAzimuth) const = 0;
    virtual bool directGeodesicA(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                                 double& lon2) const = 0;
    virtual bool inverseGeodesicB(double lat1, double lon1, double lat2, double lon2, double& distanceNm,
                                  double& azimuth, double& reverseAzimuth) const = 0;
    virtual bool directGeodesicB(double lat, double lon, double azimuth, double distanceNm, double& lat2,
                                 double& lon2) const = 0;
    virtual void setLanguage(const std::string& language) = 0;
    virtual std::string getPresentationLibraryInfo() const = 0;
};
