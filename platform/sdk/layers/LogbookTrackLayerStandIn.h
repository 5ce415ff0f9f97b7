#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/ILogbookTrackLayer.h"

namespace platform {

// Layer 4: the logbook track; each point with a position is pickable (group 1, code 58006,
// attribute 56001 = list whose first element counts only points with a position).
class LogbookTrackLayerStandIn : public LayerStandIn<ILogbookTrackLayer> {
public:
    explicit LogbookTrackLayerStandIn(int id);

    bool setTrack(const std::vector<LogRecordTrack>& records, bool timeMarks) override;

    std::vector<QGeoCoordinate> points() const;
    bool timeMarks() const;

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    std::vector<QGeoCoordinate> m_points;
    bool m_timeMarks = false;
};

} // namespace platform
