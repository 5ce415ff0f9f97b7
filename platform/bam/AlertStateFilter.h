#pragma once

#include <any>
#include <memory>
#include <mutex>
#include <optional>

#include "bam/IAlertsManager.h"

namespace platform {

// The manager-made filter of kind 1: alerts selected by their state. Property 3 holds the
// state; mode 1 admits every alert whose state differs from it, mode 0 only alerts in it.
// Without the property every alert is admitted.
class AlertStateFilter : public velmora::bam::IAlertFilter {
public:
    static constexpr int kKindByState = 1;
    static constexpr int kModeInclude = 0;
    static constexpr int kModeExclude = 1;
    static constexpr unsigned kStateProperty = 3;

    explicit AlertStateFilter(int mode);

    bool setProperty(unsigned id, std::any value) override;
    bool getProperty(unsigned id, std::any& value) const override;
    bool isAllowed(const std::shared_ptr<velmora::bam::IAlert>& alert) const override;

private:
    const int m_mode;
    mutable std::mutex m_mutex;
    std::any m_stateValue;
    std::optional<int> m_state;
};

} // namespace platform
