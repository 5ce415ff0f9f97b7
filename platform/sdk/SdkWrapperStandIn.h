#pragma once

#include <memory>
#include <string>

#include "SdkCallLog.h"
#include "SdkManagerStandIn.h"
#include "event_dispatch/IEventDispatcher.h"
#include "sdk/ISdkWrapper.h"

namespace platform {

// The chart engine as the interface manager hands it out. Owns the engine's entry object
// and the call log that the engine's parts share.
class SdkWrapperStandIn : public ISdkWrapper {
public:
    explicit SdkWrapperStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher = {});

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;
    std::shared_ptr<ISdkManager> getSdkManager() override;

    // Test control.
    std::shared_ptr<SdkManagerStandIn> sdkManager() const { return m_manager; }
    std::shared_ptr<SdkCallLog> callLog() const { return m_log; }
    bool setManagerAvailable(const std::string& name, bool available);
    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher() const { return m_dispatcher; }

private:
    const std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
    const std::shared_ptr<SdkCallLog> m_log;
    const std::shared_ptr<SdkManagerStandIn> m_manager;
};

} // namespace platform
