#pragma once

#include <vector>

#include "logbook/LogRecords.h"
#include "sdk/ILayer.h"

// Layer 5: logbook alerts.
class IAlertsLayer : public ILayer {
public:
    // Replaces the shown alerts.
    virtual bool setAlerts(const std::vector<LogRecordAlarm>& alarms) = 0;
};
