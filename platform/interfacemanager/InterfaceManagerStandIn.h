/*
 * Declares a lock-guarded registry that owns its modules through shared_ptr but hands requesters
 * only a weak_ptr, so a requester must lock the result and cope with an empty one.
 */
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "host/IInterfaceManager.h"

namespace platform {

// The host's registry of modules by interface id; records every request for tests.
class InterfaceManagerStandIn : public interface_manager::IInterfaceManager {
public:
    struct Request {
        std::string wantedId;
        std::string requesterId;
    };

    std::weak_ptr<IBaseInterface> requestInterface(const std::string& wantedId,
                                                   const std::string& requesterId) override;

    void registerInterface(const std::string& id, std::shared_ptr<IBaseInterface> module);
    void unregisterInterface(const std::string& id);
    // Looks a module up without adding to the request log; null when the id is absent.
    std::shared_ptr<IBaseInterface> registered(const std::string& id) const;
    std::vector<std::shared_ptr<IBaseInterface>> modules() const;
    std::vector<Request> requests() const;
    std::vector<std::string> requestedIds() const;
    void clearRequests();

private:
    // Mutable so that the const getters can lock it.
    mutable std::mutex m_mutex;
    // A vector rather than a map, because modules() returns them in this order.
    std::vector<std::pair<std::string, std::shared_ptr<IBaseInterface>>> m_modules; // registration order
    std::vector<Request> m_requests;
};

} // namespace platform
