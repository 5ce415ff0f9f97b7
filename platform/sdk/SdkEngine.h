#pragma once

#include <QString>

#include <any>
#include <memory>
#include <mutex>
#include <vector>

#include "SdkCallLog.h"
#include "event_dispatch/IEventDispatcher.h"

namespace platform {

class ChartFixture;
class SdkScene;
class OwnShipObjectStandIn;

// What the parts of one chart-engine stand-in share: the call log, the chart fixture and the
// scenes that its scene items created. Scene items are made by the QML engine without
// arguments, so they attach to the engine that is current when they are constructed: the
// last SdkWrapperStandIn made (a weak reference; nothing is kept alive by it).
class SdkEngine : public std::enable_shared_from_this<SdkEngine> {
public:
    explicit SdkEngine(std::shared_ptr<SdkCallLog> log);

    static std::shared_ptr<SdkEngine> current();
    void makeCurrent();

    std::shared_ptr<SdkCallLog> callLog() const { return m_log; }
    std::shared_ptr<const ChartFixture> fixture() const;
    void setFixture(std::shared_ptr<const ChartFixture> fixture);
    bool loadFixture(const QString& path, QString* error = nullptr);

    void registerScene(const std::shared_ptr<SdkScene>& scene);
    // The live scene of that name (the item's objectName), or null.
    std::shared_ptr<SdkScene> scene(const QString& name) const;
    std::vector<std::shared_ptr<SdkScene>> scenes() const;

    // The own ship the scenes draw their heading from.
    void setOwnShip(std::weak_ptr<OwnShipObjectStandIn> ownShip);
    std::shared_ptr<OwnShipObjectStandIn> ownShip() const;

    // The dispatcher through which the engine publishes its events (36, 37, ...).
    void setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher);
    // Hands the event to the dispatcher's queue; it is delivered later from the dispatcher's own
    // thread. False without a dispatcher.
    bool postEvent(int id, std::any payload) const;

private:
    const std::shared_ptr<SdkCallLog> m_log;
    mutable std::mutex m_mutex;
    std::shared_ptr<const ChartFixture> m_fixture;
    std::vector<std::weak_ptr<SdkScene>> m_scenes;
    std::weak_ptr<OwnShipObjectStandIn> m_ownShip;
    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
};

} // namespace platform
