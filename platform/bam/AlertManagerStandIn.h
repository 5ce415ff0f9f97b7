#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "bam/AlertsManagerStandIn.h"
#include "bam/IAlertManagerPlugin.h"
#include "event_dispatch/IEventDispatcher.h"

namespace platform {

// The alert-manager module as the host registers it. Hands out one AlertsManagerStandIn and
// remembers the talker and the order of the calls it received.
class AlertManagerStandIn : public velmora::bam::IAlertManagerPlugin {
public:
    static constexpr const char* kInterfaceId = "579b454a-35a5-11ec-81ac-cf058ce6ce2d";

    explicit AlertManagerStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher = {});

    // IBaseInterface
    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;

    // IAlertManagerPlugin
    void setTalker(const std::string& talker) override;
    std::shared_ptr<velmora::bam::IAlertsManager> getAlertsManager() override;

    // Test control.
    std::shared_ptr<AlertsManagerStandIn> standIn() const { return m_manager; }
    std::string talker() const;
    std::vector<std::string> callLog() const; // "setTalker", "getAlertsManager" in call order
    void setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher);

private:
    const std::shared_ptr<AlertsManagerStandIn> m_manager;
    mutable std::mutex m_mutex;
    std::string m_talker;
    std::vector<std::string> m_callLog;
};

} // namespace platform
