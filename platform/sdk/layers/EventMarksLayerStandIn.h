#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IEventMarksLayer.h"

namespace platform {

// Layer 7: operational marks; each mark with a position is pickable (group 1, code 8197,
// attributes 56102 number, 116 name, 158 description).
class EventMarksLayerStandIn : public LayerStandIn<IEventMarksLayer> {
public:
    explicit EventMarksLayerStandIn(int id);

    bool addMark(const LogRecordOperationalMark& mark) override;
    bool setMarks(const std::vector<LogRecordOperationalMark>& marks) override;
    bool updateMark(const LogRecordOperationalMark& mark) override;

    std::vector<LogRecordOperationalMark> marks() const;

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    static bool hasPosition(const LogRecordOperationalMark& mark);
    std::vector<LogRecordOperationalMark> m_marks;
};

} // namespace platform
