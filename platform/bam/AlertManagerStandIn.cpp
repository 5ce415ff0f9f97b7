#include "bam/AlertManagerStandIn.h"

#include <utility>

namespace platform {

AlertManagerStandIn::AlertManagerStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher)
    : m_manager(std::make_shared<AlertsManagerStandIn>(std::move(dispatcher)))
{
}

InterfaceInfo AlertManagerStandIn::interfaceInfo() const
{
    return {"bam", kInterfaceId, "IAlertManagerPlugin", "v0.0.1", "Alert manager stand-in", {}};
}

void AlertManagerStandIn::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>)
{
}

void AlertManagerStandIn::interfaceIsRegistered(std::string)
{
}

void AlertManagerStandIn::allInterfacesIsRegistered()
{
}

void AlertManagerStandIn::setTalker(const std::string& talker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_talker = talker;
    m_callLog.emplace_back("setTalker");
}

std::shared_ptr<velmora::bam::IAlertsManager> AlertManagerStandIn::getAlertsManager()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_callLog.emplace_back("getAlertsManager");
    return m_manager;
}

std::string AlertManagerStandIn::talker() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_talker;
}

std::vector<std::string> AlertManagerStandIn::callLog() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callLog;
}

void AlertManagerStandIn::setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher)
{
    m_manager->setDispatcher(std::move(dispatcher));
}

} // namespace platform
