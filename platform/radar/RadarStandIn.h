#pragma once

#include <mutex>
#include <vector>

#include "radar/IRadarPlugin.h"

namespace platform {

// The radar module on a small scale. The module reaches it directly only for the ARPA
// tracker's acquire and cancel; everything else goes through the event dispatcher.
class RadarStandIn : public IRadarPlugin {
public:
    struct TrackerCall {
        bool acquire; // false: cancel
        int radarId;
        ClickedPosInfo where;
    };

    RadarStandIn() = default;

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    bool acquireTrackerTarget(int radarId, const ClickedPosInfo& where) override;
    bool cancelTrackerTarget(int radarId, const ClickedPosInfo& where) override;

    // Test control: the tracker calls in order.
    std::vector<TrackerCall> trackerCalls() const;
    void clearTrackerCalls();

private:
    mutable std::mutex m_mutex;
    std::vector<TrackerCall> m_trackerCalls;
};

} // namespace platform
