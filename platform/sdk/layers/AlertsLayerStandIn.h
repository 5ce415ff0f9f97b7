#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IAlertsLayer.h"

namespace platform {

// Layer 5: logbook alerts; each alert with a position is pickable (group 1000, code
// 100010 + priority digit x 10 + state digit, kept within 100010..100046; attribute 56001 =
// list whose first element is the row).
class AlertsLayerStandIn : public LayerStandIn<IAlertsLayer> {
public:
    explicit AlertsLayerStandIn(int id);

    bool setAlerts(const std::vector<LogRecordAlarm>& alarms) override;

    std::vector<LogRecordAlarm> alerts() const;
    static int objectCode(const LogRecordAlarm& alarm);

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    static bool hasPosition(const LogRecordAlarm& alarm);
    std::vector<LogRecordAlarm> m_alarms;
};

} // namespace platform
