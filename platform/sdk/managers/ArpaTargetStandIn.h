#pragma once

#include <QGeoCoordinate>

#include <cstdint>

#include "sdk/ITarget.h"

namespace platform {

// One radar-tracked (ARPA) target: an id and a position.
class ArpaTargetStandIn : public ITarget {
public:
    ArpaTargetStandIn(uint64_t id, QGeoCoordinate position);

    bool isEqual(std::shared_ptr<ITarget> other) const override;
    int getType() const override { return 1; }
    bool getId(uint64_t& id) const override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttributeValue(int code, QVariant& value) const override;
    bool resetPastTrack() override { return false; }
    QString getSourceName() const override;

private:
    const uint64_t m_id;
    const QGeoCoordinate m_position;
};

} // namespace platform
