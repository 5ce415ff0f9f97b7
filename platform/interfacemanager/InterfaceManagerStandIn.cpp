/*
 * Keeps modules in a vector of id and pointer pairs and finds them by linear search, while a
 * second vector logs the lookups made through requestInterface. One mutex guards both vectors. No
 * method calls another, since each takes that lock itself and a std::mutex cannot be locked twice
 * by the same thread. The list getters return copies, so a caller can walk them without the lock.
 */
#include "InterfaceManagerStandIn.h"

#include <algorithm>

namespace platform {

std::weak_ptr<IBaseInterface> InterfaceManagerStandIn::requestInterface(const std::string& wantedId,
                                                                        const std::string& requesterId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Logged before the search, so a request for an id nobody registered is recorded too, and the
    // caller then gets an empty weak_ptr.
    m_requests.push_back({wantedId, requesterId});
    for (const auto& entry : m_modules) {
        if (entry.first == wantedId) {
            return entry.second;
        }
    }
    return {};
}

void InterfaceManagerStandIn::registerInterface(const std::string& id, std::shared_ptr<IBaseInterface> module)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A known id has its module replaced in place, which keeps ids unique and positions stable:
    // registering a, b, then a again leaves a, b, whereas unregistering a first gives b, a.
    for (auto& entry : m_modules) {
        if (entry.first == id) {
            entry.second = std::move(module);
            return;
        }
    }
    m_modules.emplace_back(id, std::move(module));
}

void InterfaceManagerStandIn::unregisterInterface(const std::string& id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_modules.erase(std::remove_if(m_modules.begin(), m_modules.end(),
                                   [&id](const auto& entry) { return entry.first == id; }),
                    m_modules.end());
}

std::shared_ptr<IBaseInterface> InterfaceManagerStandIn::registered(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_modules) {
        if (entry.first == id) {
            return entry.second;
        }
    }
    return {};
}

std::vector<std::shared_ptr<IBaseInterface>> InterfaceManagerStandIn::modules() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::shared_ptr<IBaseInterface>> result;
    for (const auto& entry : m_modules) {
        result.push_back(entry.second);
    }
    return result;
}

std::vector<InterfaceManagerStandIn::Request> InterfaceManagerStandIn::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<std::string> InterfaceManagerStandIn::requestedIds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> ids;
    for (const auto& request : m_requests) {
        ids.push_back(request.wantedId);
    }
    return ids;
}

void InterfaceManagerStandIn::clearRequests()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

} // namespace platform
