#pragma once

#include <array>
#include <memory>
#include <mutex>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "OwnShipObjectStandIn.h"
#include "sdk/IOwnShipManager.h"

namespace platform {

// Two own-ship objects (0 the own ship, 1 the second position mark) and the
// person-overboard mark.
class OwnShipManagerStandIn : public IOwnShipManager {
public:
    explicit OwnShipManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool getOwnShip(std::shared_ptr<IOwnShipObject>& out, unsigned index = 0) override;
    bool setMob(const QGeoCoordinate& position) override;
    bool clearMob(int which) override;

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    std::shared_ptr<OwnShipObjectStandIn> object(unsigned index) const;
    QGeoCoordinate mob() const;
    void refuseMob(bool refuse);

private:
    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    const std::array<std::shared_ptr<OwnShipObjectStandIn>, 2> m_objects;
    mutable std::mutex m_mutex;
    QGeoCoordinate m_mob;
    bool m_refuseMob = false;
};

} // namespace platform
