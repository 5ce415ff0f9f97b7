#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "common/ScheduledWorker.h"
#include "dispatcher/DispatcherStandIn.h"
#include "sync/ISynchronizationPlugin.h"

namespace platform {

// The synchronisation plug-in on a small scale: a request (event 68) is reported in progress
// (59, status 1) and, after a set time, finished with the set outcome (2 or 3); the master's
// notice of new charts (69) on request. Everything is published from its own thread.
class SyncStandIn : public velmora::sync::ISynchronizationPlugin, public std::enable_shared_from_this<SyncStandIn> {
public:
    explicit SyncStandIn(std::shared_ptr<DispatcherStandIn> dispatcher);

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    void listen();

    // Test control.
    void setDuration(std::chrono::milliseconds duration);
    void setSucceeds(bool succeeds);
    void publishChartsUpdated();
    // The kinds requested, in order.
    std::vector<int> requests() const;
    bool flush();

private:
    void onRequest(int kind);
    void publishStatus(int32_t status);

    std::shared_ptr<DispatcherStandIn> m_dispatcher;
    mutable std::mutex m_mutex;
    std::chrono::milliseconds m_duration{1000};
    bool m_succeeds = true;
    std::vector<int> m_requests;
    ScheduledWorker m_worker{"Sync"};
};

} // namespace platform
