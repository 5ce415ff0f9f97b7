#pragma once

#include "sdk/ITarget.h"
#include "sdk/layers/ISorrelTargetsLayer.h"

namespace platform {

// A DSC radio-station target as the engine shows it (type 2). Immutable snapshot.
class SorrelTargetStandIn : public ITarget {
public:
    SorrelTargetStandIn(const velmora::vlm_sdk::SorrelTarget& target, bool selected);

    bool isEqual(std::shared_ptr<ITarget> other) const override;
    int getType() const override;
    bool getId(uint64_t& id) const override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttributeValue(int code, QVariant& value) const override;
    bool resetPastTrack() override;
    QString getSourceName() const override;

private:
    const velmora::vlm_sdk::SorrelTarget m_target;
    const bool m_selected;
};

} // namespace platform
