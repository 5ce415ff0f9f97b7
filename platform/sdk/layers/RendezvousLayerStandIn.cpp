/*
 * Stores the latest rendezvous information and draws it as one labelled cross. Setting it replaces
 * the earlier value under m_mutex and notifies after the lock is released.
 */
#include "RendezvousLayerStandIn.h"

namespace platform {

RendezvousLayerStandIn::RendezvousLayerStandIn(int id)
    : LayerStandIn(id)
{
}

void RendezvousLayerStandIn::setRendezvousInfo(const RendezvousInfo& info)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_info = info;
        record(std::string("setRendezvousInfo(") + (info.found ? "found" : "none") + ")");
    }
    notifyChanged();
}

RendezvousInfo RendezvousLayerStandIn::info() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_info;
}

void RendezvousLayerStandIn::drawLocked(GeoPicture& picture) const
{
    // Both tests are needed: found may be set with an invalid point, which gives no mark.
    if (m_info.found && m_info.point.isValid()) {
        picture.marks.push_back({m_info.point, GeoPicture::Shape::Cross, GeoPicture::Role::Rendezvous, 16.0,
                                 QString::fromStdWString(m_info.text)});
    }
}

} // namespace platform
