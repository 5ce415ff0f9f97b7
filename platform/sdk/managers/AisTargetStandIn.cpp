/*
 * Answers queries on one target from values copied once in the constructor; the lookup by code
 * depends on the ascending key order that the source map gives the vector there.
 */
#include "AisTargetStandIn.h"

#include <QCoreApplication>

#include <algorithm>

namespace platform {

AisTargetStandIn::AisTargetStandIn(uint64_t id, QGeoCoordinate position, const std::map<int, QVariant>& attributes,
                                   bool active)
    : m_id(id)
    , m_position(std::move(position))
    , m_attributes(attributes.begin(), attributes.end())
    , m_active(active)
{
}

// Type and id decide; position and attributes are not compared, so an older and a newer state of
// one target are equal. Null gives false.
bool AisTargetStandIn::isEqual(std::shared_ptr<ITarget> other) const
{
    uint64_t otherId = 0;
    return other && other->getType() == getType() && other->getId(otherId) && otherId == m_id;
}

bool AisTargetStandIn::getId(uint64_t& id) const
{
    id = m_id;
    return true;
}

bool AisTargetStandIn::getPosition(QGeoCoordinate& p) const
{
    // An invalid position leaves p as it was.
    if (!m_position.isValid()) {
        return false;
    }
    p = m_position;
    return true;
}

bool AisTargetStandIn::getAttributeValue(int code, QVariant& value) const
{
    const auto it = std::lower_bound(m_attributes.begin(), m_attributes.end(), code,
                                     [](const std::pair<int, QVariant>& entry, int c) { return entry.first < c; });
    // The search stops at the first code not below the wanted one, which may be a larger code or
    // the end.
    if (it == m_attributes.end() || it->first != code) {
        return false;
    }
    value = it->second;
    return true;
}

std::map<int, QVariant> AisTargetStandIn::attributes() const
{
    return std::map<int, QVariant>(m_attributes.begin(), m_attributes.end());
}

QString AisTargetStandIn::getSourceName() const { return QCoreApplication::translate("AisTarget", "AIS"); }

} // namespace platform
