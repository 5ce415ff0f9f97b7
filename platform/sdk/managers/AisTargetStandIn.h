#pragma once

#include <QGeoCoordinate>
#include <QVariant>

#include <cstdint>
#include <map>

#include "sdk/ITarget.h"

namespace platform {

// One AIS target as the AIS manager last saw it. Immutable: the manager makes a new one for
// every report, so a holder on any thread reads a consistent target without a lock.
class AisTargetStandIn : public ITarget {
public:
    AisTargetStandIn(uint64_t id, QGeoCoordinate position, std::map<int, QVariant> attributes);

    bool isEqual(std::shared_ptr<ITarget> other) const override;
    int getType() const override { return 0; }
    bool getId(uint64_t& id) const override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttributeValue(int code, QVariant& value) const override;
    bool resetPastTrack() override { return false; } // no past track is kept
    QString getSourceName() const override;

    const std::map<int, QVariant>& attributes() const { return m_attributes; }

private:
    const uint64_t m_id;
    const QGeoCoordinate m_position;
    const std::map<int, QVariant> m_attributes;
};

} // namespace platform
