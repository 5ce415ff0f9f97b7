#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../scene/ScenePictureSource.h"
#include "OwnShipObjectStandIn.h"
#include "sdk/IOwnShipManager.h"

namespace platform {

class SdkScene;

// Two own-ship objects (0 the own ship, 1 the second position mark) and the
// person-overboard mark, drawn on every scene the manager is attached to.
class OwnShipManagerStandIn : public IOwnShipManager,
                              public ScenePictureSource,
                              public std::enable_shared_from_this<OwnShipManagerStandIn> {
public:
    explicit OwnShipManagerStandIn(std::shared_ptr<SdkCallLog> log);

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool getOwnShip(std::shared_ptr<IOwnShipObject>& out, unsigned index = 0) override;
    bool setMob(const QGeoCoordinate& position) override;
    bool clearMob(int which) override;
    void pictureForScene(const ISDKScene* scene, GeoPicture& out) const override;

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    std::shared_ptr<OwnShipObjectStandIn> object(unsigned index) const;
    QGeoCoordinate mob() const;
    void refuseMob(bool refuse);

private:
    void redrawScenes() const;

    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    const std::array<std::shared_ptr<OwnShipObjectStandIn>, 2> m_objects;
    mutable std::mutex m_mutex;
    QGeoCoordinate m_mob;
    bool m_refuseMob = false;
    std::vector<std::weak_ptr<SdkScene>> m_drawingScenes;
};

} // namespace platform
