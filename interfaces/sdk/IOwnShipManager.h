#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <memory>
#include <vector>

class ISDKScene;

// The engine's own-ship object (index 0) or the second position mark (index 1).
class IOwnShipObject {
public:
    virtual ~IOwnShipObject() = default;
    // An invalid coordinate means "no position".
    virtual void setPosition(const QGeoCoordinate& p) = 0;
    virtual bool getPosition(QGeoCoordinate& p) const = 0;
    virtual bool getAttribute(int code, QVariant& value) const = 0;
    // True when accepted; an accepted value reads back.
    virtual bool setAttribute(int code, const QVariant& value) = 0;
    virtual void clearPastTrack() = 0;
    virtual bool isAnchorWatchAlarm() const = 0;
};

class IOwnShipManager {
public:
    virtual ~IOwnShipManager() = default;
    // main, overview (may hold nulls)
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    // 0 own ship, 1 second object
    virtual bool getOwnShip(std::shared_ptr<IOwnShipObject>& out, unsigned index = 0) = 0;
    virtual bool setMob(const QGeoCoordinate& position) = 0;
    virtual bool clearMob(int which) = 0;
};
