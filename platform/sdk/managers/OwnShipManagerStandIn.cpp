#include "OwnShipManagerStandIn.h"

namespace platform {

OwnShipManagerStandIn::OwnShipManagerStandIn(std::shared_ptr<SdkCallLog> log)
    : m_log(log)
    , m_attachments("OwnShipManager", log)
    , m_objects{std::make_shared<OwnShipObjectStandIn>(), std::make_shared<OwnShipObjectStandIn>()}
{
}

void OwnShipManagerStandIn::attachScenes(const std::vector<ISDKScene*>& scenes) { m_attachments.attach(scenes); }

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
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refuseMob || !position.isValid()) {
        return false;
    }
    m_mob = position;
    return true;
}

bool OwnShipManagerStandIn::clearMob(int which)
{
    m_log->record("OwnShipManager::clearMob(" + std::to_string(which) + ")");
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_refuseMob || !m_mob.isValid()) {
        return false;
    }
    m_mob = QGeoCoordinate();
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
