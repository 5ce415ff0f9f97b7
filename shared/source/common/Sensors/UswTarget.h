#pragma once

#include <memory>

#include "sdk/ITarget.h"

class UswTargetInfo;

// A radio-station record seen as a chart-engine target of kind 2. Holds its record weakly:
// once the record is gone it answers as for a gone target. Each call holds the record for its
// own duration, so another thread sees the whole record or none.
class UswTarget : public ITarget {
public:
    explicit UswTarget(const std::shared_ptr<UswTargetInfo>& info);

    bool isEqual(std::shared_ptr<ITarget> other) const override;
    int getType() const override { return 2; }
    bool getId(uint64_t& id) const override;
    bool getPosition(QGeoCoordinate& p) const override;
    bool getAttributeValue(int code, QVariant& value) const override;
    bool resetPastTrack() override { return false; }
    QString getSourceName() const override;

    std::shared_ptr<UswTargetInfo> info() const { return m_info.lock(); }

private:
    std::weak_ptr<UswTargetInfo> m_info;
};
