#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <map>

#include "sdk/ITarget.h"

namespace platform {

// One radar-tracked (ARPA) target: an id, a position and its attributes; the display number
// (52070) is the id unless the attributes give one.
class ArpaTargetStandIn : public ITarget {
public:
    ArpaTargetStandIn(uint64_t id, QGeoCoordinate position, std::map<int, QVariant> attributes = {});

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
    std::map<int, QVariant> m_attributes;
};

} // namespace platform
