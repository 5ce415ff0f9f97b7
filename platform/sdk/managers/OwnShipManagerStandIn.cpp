#include "OwnShipManagerStandIn.h"

#include "../scene/SdkScene.h"

#include <algorithm>

namespace platform {

OwnShipManagerStandIn::OwnShipManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("OwnShipManager", log)
    , m_objects{std::make_shared<OwnShipObjectStandIn>(), std::make_shared<OwnShipObjectStandIn>()}
{
}

void OwnShipManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes)
{
    m_attachments.attach(scenes);
    std::vector<std::weak_ptr<SdkScene>> drawing = ScenePictureSource::drawOn(scenes, weak_from_this());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drawingScenes = std::move(drawing);
}

void OwnShipManagerStandIn::pictureForScene(const ISDKScene* scene, GeoPicture& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool attached = std::any_of(m_drawingScenes.begin(), m_drawingScenes.end(),
                                      [scene](const std::weak_ptr<SdkScene>& weak) {
                                          const auto drawing = weak.lock();
                                          return drawing && drawing.get() == scene;
                                      });
    if (!attached) {
        return;
    }
    // The second object marks another sensor's position while the scene shows the discrepancy.
    QVariant discrepancyShown;
    QGeoCoordinate second;
    if (scene->getParameter(1011, discrepancyShown) && discrepancyShown.toBool() &&
        m_objects[1]->getPosition(second)) {
        GeoPicture::Mark mark;
        mark.position = second;
        mark.shape = GeoPicture::Shape::Diamond;
        mark.role = GeoPicture::Role::Observation;
        mark.size = 16.0;
        mark.text = QStringLiteral("DR");
        out.marks.push_back(mark);
    }
    if (!m_mob.isValid()) {
        return;
    }
    GeoPicture::Mark mark;
    mark.position = m_mob;
    mark.shape = GeoPicture::Shape::Cross;
    mark.role = GeoPicture::Role::Alert;
    mark.size = 18.0;
    mark.text = QStringLiteral("MOB");
    out.marks.push_back(mark);
}

void OwnShipManagerStandIn::redrawScenes() const
{
    std::vector<std::weak_ptr<SdkScene>> scenes;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        scenes = m_drawingScenes;
    }
    for (const auto& weak : scenes) {
        if (const auto scene = weak.lock()) {
            scene->picturesChanged();
        }
    }
}

bool OwnShipManagerStandIn::getOwnShip(std::shared_ptr<IOwnShipObject>& out, unsigned index)
{
    if (index >= m_objects.size()) {
        out.reset();
        return false;
    }
    out = m_objects[index];
    return true;
}

bool OwnShipManagerStandIn::setMob(const QGeoCoordinate& position)
{
    m_log->record("OwnShipManager::setMob()");
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_refuseMob || !position.isValid()) {
        return false;
    }
    m_mob = position;
    lock.unlock();
    redrawScenes();
    return true;
}

bool OwnShipManagerStandIn::clearMob(int which)
{
    m_log->record("OwnShipManager::clearMob(" + std::to_string(which) + ")");
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_refuseMob || !m_mob.isValid()) {
        return false;
    }
    m_mob = QGeoCoordinate();
    lock.unlock();
    redrawScenes();
    return true;
}

std::shared_ptr<OwnShipObjectStandIn> OwnShipManagerStandIn::object(unsigned index) const
{
    return index < m_objects.size() ? m_objects[index] : nullptr;
}

QGeoCoordinate OwnShipManagerStandIn::mob() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mob;
}

void OwnShipManagerStandIn::refuseMob(bool refuse)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refuseMob = refuse;
}

} // namespace platform
