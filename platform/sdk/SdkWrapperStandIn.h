#pragma once

#include <QString>

#include <memory>
#include <string>

#include "SdkCallLog.h"
#include "SdkEngine.h"
#include "SdkManagerStandIn.h"
#include "event_dispatch/IEventDispatcher.h"
#include "sdk/ISdkWrapper.h"

namespace platform {

class SdkScene;

// The chart engine as the interface manager hands it out. Owns the engine's entry object,
// the shared engine state (call log, chart fixture, scenes) and becomes the engine that new
// SceneFBO items attach to.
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
    std::shared_ptr<SdkEngine> engine() const { return m_engine; }
    bool setManagerAvailable(const std::string& name, bool available);
    // Replaces the chart data of every scene; false (and the old data kept) when the file
    // does not load.
    bool loadFixture(const QString& path, QString* error = nullptr);
    // The live scene of a scene item by its objectName ("main", "overview").
    std::shared_ptr<SdkScene> scene(const QString& name) const;
    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher() const { return m_dispatcher; }
    // Publishes an engine event without payload (37, 41 certificates, 42 chart data changed)
    // through the dispatcher, which delivers it from its own thread; false without one.
    bool postEvent(int id);

private:
    const std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
    const std::shared_ptr<SdkCallLog> m_log;
    const std::shared_ptr<SdkEngine> m_engine;
    const std::shared_ptr<SdkManagerStandIn> m_manager;
};

} // namespace platform
