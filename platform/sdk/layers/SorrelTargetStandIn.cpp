/*
 * Answers the generic target interface from a copied target and a selected flag. Both are const,
 * so an object shows the moment it was made and does not follow later changes.
 */
#include "SorrelTargetStandIn.h"

namespace platform {

SorrelTargetStandIn::SorrelTargetStandIn(const velmora::vlm_sdk::SorrelTarget& target, bool selected)
    : m_target(target)
    , m_selected(selected)
{
}

bool SorrelTargetStandIn::isEqual(std::shared_ptr<ITarget> other) const
{
    uint64_t id = 0;
    // Type and id must both match, because a target of another type may carry the same number.
    // Position and selection play no part, and null is unequal.
    return other && other->getType() == 2 && other->getId(id) && id == m_target.mmsi;
}

int SorrelTargetStandIn::getType() const { return 2; }

bool SorrelTargetStandIn::getId(uint64_t& id) const
{
    id = m_target.mmsi;
    return true;
}

bool SorrelTargetStandIn::getPosition(QGeoCoordinate& p) const
{
    // p is overwritten even when false is returned.
    p = m_target.position;
    return p.isValid();
}

bool SorrelTargetStandIn::getAttributeValue(int code, QVariant& value) const
{
    switch (code) {
    case 52002:
        value = m_target.cog;
        return true;
    case 52006:
        value = m_target.sog;
        return true;
    case 52100:
        value = QVariant::fromValue<qulonglong>(m_target.mmsi);
        return true;
    case 52407:
        value = m_selected;
        return true;
    case 52446:
        value = m_target.distress;
        return true;
    default:
        return false;
    }
}

bool SorrelTargetStandIn::resetPastTrack() { return true; }

QString SorrelTargetStandIn::getSourceName() const { return QStringLiteral("DSC"); }

} // namespace platform
