#pragma once

#include <memory>
#include <string>

#include "bam/IAlertsManager.h"

namespace platform {

// An alert's identity: alerts are keyed by (name, id), since one id serves several names.
class StandInAlertKey : public velmora::bam::IAlertKey {
public:
    StandInAlertKey(std::string source, std::string name, int alertId);

    bool isEqual(const std::shared_ptr<velmora::bam::IAlertKey>& other) const override;
    int alertId() const override;
    std::string name() const override;

    const std::string& source() const { return m_source; }

private:
    const std::string m_source;
    const std::string m_name;
    const int m_alertId;
};

} // namespace platform
