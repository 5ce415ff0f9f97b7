/*
 * Declares the object that stands between the host and the module's App. The host drives it
 * through the interface calls, the dispatcher through the event handler calls, and both work on
 * the same App pointer and event processor. It has to be owned by a shared_ptr, since it
 * subscribes itself through shared_from_this.
 */
#pragma once

#include <any>
#include <atomic>
#include <memory>
#include <string>

#include "IApplicationBrisold.h"
#include "event_dispatch/IEventDispatcher.h"
#include "event_dispatch/IEventHandler.h"
#include "host/IInterfaceManager.h"

namespace velmora::ecs {
class App;
class EventProcessorBase;
} // namespace velmora::ecs

// Turns the host's calls into the module's start-up, event routing and logging.
class EcsPlugin : public IApplicationBrisold,
                  public velmora::event_dispatch::IEventHandler,
                  public std::enable_shared_from_this<EcsPlugin> {
public:
    EcsPlugin();
    ~EcsPlugin() override;

    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;

    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override;
    std::any getSynchronizationContext() const override;
    bool isEventAcceptable(int id) const override;

private:
    // Null until acceptInterfaceManager supplies one; allInterfacesIsRegistered does nothing
    // without it.
    std::shared_ptr<interface_manager::IInterfaceManager> m_interfaceManager;
    std::shared_ptr<velmora::event_dispatch::IEventDispatcher> m_eventDispatcher;
    // The type is only forward-declared here, so the constructor and destructor must be defined
    // where it is complete, as in the .cpp.
    std::unique_ptr<velmora::ecs::EventProcessorBase> m_eventProcessor;
    // Set on the GUI thread while the dispatcher may already deliver.
    std::atomic<velmora::ecs::App*> m_app{nullptr};
};
