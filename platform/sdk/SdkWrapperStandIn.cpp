#include "SdkWrapperStandIn.h"

#include "managers/SencManagerStandIn.h"
#include "scene/SdkScene.h"

namespace platform {

// The initialisers depend on each other: the log is needed by the engine, and both by the manager.
// The parameter has been moved from, so the body uses m_dispatcher.
SdkWrapperStandIn::SdkWrapperStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher)
    : m_dispatcher(std::move(dispatcher))
    , m_log(std::make_shared<SdkCallLog>())
    , m_engine(std::make_shared<SdkEngine>(m_log))
    , m_manager(std::make_shared<SdkManagerStandIn>(m_log, m_engine))
{
    m_engine->setDispatcher(m_dispatcher);
    // Done here because the engine must already be owned by a shared_ptr. A wrapper made later
    // takes over as current.
    m_engine->makeCurrent();
    m_manager->sencManager()->setDispatcher(m_dispatcher);
}

InterfaceInfo SdkWrapperStandIn::interfaceInfo() const
{
    InterfaceInfo info;
    info.id = "sdk";
    info.uuid = "d5faa1b9-d1ab-47dc-befd-3ff47d5e6757";
    info.name = "ISdkWrapper";
    info.version = "v0.0.0";
    info.description = "Chart engine stand-in";
    return info;
}

void SdkWrapperStandIn::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) {}
void SdkWrapperStandIn::interfaceIsRegistered(std::string) {}
void SdkWrapperStandIn::allInterfacesIsRegistered() {}

std::shared_ptr<ISdkManager> SdkWrapperStandIn::getSdkManager() { return m_manager; }

bool SdkWrapperStandIn::setManagerAvailable(const std::string& name, bool available)
{
    return m_manager->setManagerAvailable(name, available);
}

bool SdkWrapperStandIn::loadFixture(const QString& path, QString* error) { return m_engine->loadFixture(path, error); }

bool SdkWrapperStandIn::postEvent(int id)
{
    const auto dispatcher = m_dispatcher.lock();
    if (!dispatcher) {
        return false;
    }
    // The payload is an empty std::any; SdkEngine::postEvent is the one that carries data.
    dispatcher->sendEvent(id, std::any(), velmora::event_dispatch::EventIdentity::now("sdk"));
    return true;
}

std::shared_ptr<SdkScene> SdkWrapperStandIn::scene(const QString& name) const { return m_engine->scene(name); }

} // namespace platform
