#include "sync/SyncStandIn.h"

#include "event_dispatch/EventIds.h"
#include "host/InterfaceIds.h"

namespace platform {

SyncStandIn::SyncStandIn(std::shared_ptr<DispatcherStandIn> dispatcher) : m_dispatcher(std::move(dispatcher)) {}

InterfaceInfo SyncStandIn::interfaceInfo() const
{
    return {"sync", interface_ids::kSynchronization, "ISynchronizationPlugin", "v0.0.1", "Synchronisation stand-in",
            {}};
}

void SyncStandIn::listen()
{
    std::weak_ptr<SyncStandIn> weak = shared_from_this();
    m_dispatcher->addListener(velmora::event_dispatch::SyncRequest,
                              [weak](int, const DispatcherStandIn::EventIdentity&, const std::any& payload) {
                                  const int* kind = std::any_cast<int>(&payload);
                                  auto self = weak.lock();
                                  if (kind != nullptr && self) {
                                      self->onRequest(*kind);
                                  }
                              });
}

void SyncStandIn::onRequest(int kind)
{
    std::chrono::milliseconds duration;
    bool succeeds = true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(kind);
        duration = m_duration;
        succeeds = m_succeeds;
    }
    std::weak_ptr<SyncStandIn> weak = shared_from_this();
    m_worker.post([weak] {
        if (auto self = weak.lock()) {
            self->publishStatus(velmora::sync::InProgress);
        }
    });
    m_worker.post(
        [weak, succeeds] {
            if (auto self = weak.lock()) {
                self->publishStatus(succeeds ? velmora::sync::Finished : velmora::sync::FinishedWithErrors);
            }
        },
        duration);
}

void SyncStandIn::publishStatus(int32_t status)
{
    velmora::sync::SyncProcessStatusStruct report;
    report.status = status;
    for (auto object : {velmora::sync::ChartObjects, velmora::sync::SettingsObjects, velmora::sync::SensorObjects}) {
        report.objects[object] = static_cast<velmora::sync::SyncProcessStatus>(status);
    }
    m_dispatcher->inject(velmora::event_dispatch::SyncProcessStatusEvent, report,
                         DispatcherStandIn::EventIdentity::now("sync"));
}

void SyncStandIn::publishChartsUpdated()
{
    std::weak_ptr<DispatcherStandIn> dispatcher = m_dispatcher;
    m_worker.post([dispatcher] {
        if (auto target = dispatcher.lock()) {
            target->inject(velmora::event_dispatch::MasterChartsUpdated, std::any(),
                           DispatcherStandIn::EventIdentity::now("sync"));
        }
    });
}

void SyncStandIn::setDuration(std::chrono::milliseconds duration)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_duration = duration;
}

void SyncStandIn::setSucceeds(bool succeeds)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_succeeds = succeeds;
}

std::vector<int> SyncStandIn::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

bool SyncStandIn::flush()
{
    return m_dispatcher->flush() && m_worker.flush() && m_dispatcher->flush();
}

} // namespace platform
