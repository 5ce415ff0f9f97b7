#include "ArpaTargetStandIn.h"

#include <QCoreApplication>

namespace platform {

ArpaTargetStandIn::ArpaTargetStandIn(uint64_t id, QGeoCoordinate position)
    : m_id(id)
    , m_position(std::move(position))
{
}

bool ArpaTargetStandIn::isEqual(std::shared_ptr<ITarget> other) const
{
    uint64_t otherId = 0;
    return other && other->getType() == getType() && other->getId(otherId) && otherId == m_id;
}

bool ArpaTargetStandIn::getId(uint64_t& id) const
{
    id = m_id;
    return true;
}

bool ArpaTargetStandIn::getPosition(QGeoCoordinate& p) const
{
    if (!m_position.isValid()) {
        return false;
    }
    p = m_position;
    return true;
}

bool ArpaTargetStandIn::getAttributeValue(int, QVariant&) const { return false; }

QString ArpaTargetStandIn::getSourceName() const { return QCoreApplication::translate("ArpaTarget", "ARPA"); }

} // namespace platform
