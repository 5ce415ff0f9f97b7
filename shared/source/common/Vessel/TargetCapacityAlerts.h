#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Settings/TargetsSettings.h"
#include "Vessel/Targets.h"

namespace velmora::bam {
class IAlertKey;
class IAlertsManager;
} // namespace velmora::bam

namespace velmora::ecs::vessel {

// Warns when the number of AIS targets of a kind nears the capacity set for that kind (a
// caution at 95 %) and when it reaches it (a warning at 100 %). Only the targets worker uses
// it, inside its cycle.
class Targets::TargetCapacityAlerts {
public:
    enum TargetType { AisTargets = 0, SyntheticTargets = 1, AsmObjects = 2 };

    class Processor {
    public:
        Processor(settings::TargetsSettings::E_TargetsSettings key, const char* text100, const char* text95);

        void process(const std::shared_ptr<bam::IAlertsManager>& alerts, const settings::TargetsSettings* settings);

        settings::TargetsSettings::E_TargetsSettings m_key;
        std::wstring m_text100;
        std::wstring m_text100Translated;
        std::wstring m_text95;
        std::wstring m_text95Translated;
        uint64_t m_count = 0;
        std::shared_ptr<bam::IAlertKey> m_key100;
        std::shared_ptr<bam::IAlertKey> m_key95;
    };

    TargetCapacityAlerts();

    // The processors in the order of their kinds.
    const std::map<TargetType, std::shared_ptr<Processor>>& processors() const { return m_processors; }
    Processor* processor(TargetType type) const;
    void resetCounts();
    void process(const std::shared_ptr<bam::IAlertsManager>& alerts, const settings::TargetsSettings* settings);

private:
    std::map<TargetType, std::shared_ptr<Processor>> m_processors;
};

} // namespace velmora::ecs::vessel
