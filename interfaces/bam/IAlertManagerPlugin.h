#pragma once

#include <memory>
#include <string>

#include "bam/IAlertsManager.h"
#include "host/IBaseInterface.h"

namespace velmora::bam {

class IAlertManagerPlugin : public IBaseInterface {
public:
    // Called once, before getAlertsManager.
    virtual void setTalker(const std::string& talker) = 0;
    virtual std::shared_ptr<IAlertsManager> getAlertsManager() = 0;
};

} // namespace velmora::bam
