/*
 * Answers questions about one tracked target from values fixed at construction. The bool results
 * of the getters tell whether the out-parameter was filled.
 */
#include "ArpaTargetStandIn.h"

#include <QCoreApplication>

namespace platform {

ArpaTargetStandIn::ArpaTargetStandIn(uint64_t id, QGeoCoordinate position, std::map<int, QVariant> attributes)
    : m_id(id)
    , m_position(std::move(position))
    , m_attributes(std::move(attributes))
{
    // emplace does nothing when the key is already there, which is what lets a caller's own number
    // win; assigning through operator[] would overwrite it.
    m_attributes.emplace(52070, static_cast<uint>(id));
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
        // The caller's coordinate is left untouched here.
        return false;
    }
    p = m_position;
    return true;
}

bool ArpaTargetStandIn::getAttributeValue(int code, QVariant& value) const
{
    const auto it = m_attributes.find(code);
    if (it == m_attributes.end()) {
        return false;
    }
    value = it->second;
    return true;
}

QString ArpaTargetStandIn::getSourceName() const { return QCoreApplication::translate("ArpaTarget", "ARPA"); }

} // namespace platform
