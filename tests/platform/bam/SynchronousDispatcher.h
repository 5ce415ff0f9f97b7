#pragma once

#include <any>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "event_dispatch/IEventDispatcher.h"

namespace ecs_test {

// A dispatcher that delivers inside sendEvent, on the sender's thread. With it, anything a
// publisher sends from inside a call would reach the listener on the caller's own thread,
// so tests can tell a publisher that is asynchronous by itself from one that relies on the
// dispatcher's queue.
class SynchronousDispatcher : public velmora::event_dispatch::IEventDispatcher {
public:
    using Listener = std::function<void(int, const std::any&)>;

    InterfaceInfo interfaceInfo() const override { return {"test", "synchronous", "IEventDispatcher", "", "", {}}; }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    void subscribe(std::weak_ptr<velmora::event_dispatch::IEventHandler>, int) override {}

    void sendEvent(int id, std::any payload, velmora::event_dispatch::EventIdentity) override
    {
        Listener listener;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_senderThreads.push_back(std::this_thread::get_id());
            listener = m_listener;
        }
        if (listener) {
            listener(id, payload);
        }
    }

    void setListener(Listener listener)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listener = std::move(listener);
    }

    std::vector<std::thread::id> senderThreads() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_senderThreads;
    }

private:
    mutable std::mutex m_mutex;
    Listener m_listener;
    std::vector<std::thread::id> m_senderThreads;
};

} // namespace ecs_test
