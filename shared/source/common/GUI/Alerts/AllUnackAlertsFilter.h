#pragma once

#include <any>
#include <memory>

#include "bam/IAlertsManager.h"

namespace velmora::bam {

// The alerts that still call for the navigator: warnings, alarms and emergencies that wait
// for acknowledgement or are silenced, and the cautions not marked read. The alert manager
// returns the most dangerous first, so the first alert this filter admits is the one the
// most-dangerous panel shows. Holds no data and takes no properties.
class AllUnackAlertsFilter : public IAlertFilter {
public:
    bool setProperty(unsigned id, std::any value) override;
    bool getProperty(unsigned id, std::any& value) const override;
    ~AllUnackAlertsFilter() override = default;
    bool isAllowed(const std::shared_ptr<IAlert>& alert) const override;

private:
    // A caution's read flag: the bool kept on the alert as its one program value.
    static bool isMarkedRead(const std::shared_ptr<IAlert>& alert);
};

} // namespace velmora::bam
