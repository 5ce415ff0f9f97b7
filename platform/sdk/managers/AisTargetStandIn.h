#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "sdk/ITarget.h"

namespace platform {

// One AIS target as the AIS manager last saw it. Immutable: the manager makes a new one for
// every report, so a holder on any thread reads a consistent target without a lock. The
// attributes are held in one block sorted by code, since a new one is made for every report.
class AisTargetStandIn : public ITarget {
public:
    // `active`: the navigator has activated the target (drawn with its heading line and
    // course vector); otherwise it is a sleeping target.
    AisTargetStandIn(uint64_t id, QGeoCoordinate position, const std::map<int, QVariant>& attributes,
                     bool active = false);

    bool isEqual(std::shared_ptr<ITarget> other) const override;
    int getType() const override { return 0; }
    bool getId(uint64_t& id) const override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttributeValue(int code, QVariant& value) const override;
    bool resetPastTrack() override { return false; } // no past track is kept
    QString getSourceName() const override;

    bool isActive() const { return m_active; }
    std::map<int, QVariant> attributes() const;

private:
    const uint64_t m_id;
    const QGeoCoordinate m_position;
    const std::vector<std::pair<int, QVariant>> m_attributes;
    const bool m_active;
};

} // namespace platform
