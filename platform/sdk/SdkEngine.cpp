/*
 * Holds the state that scenes and managers share, and remembers one engine per process as the
 * current one. Scenes, own ship and dispatcher are held weakly, so lookups turn them into strong
 * pointers under the lock and work on those after releasing it. A new fixture is stored first and
 * then pushed to the live scenes.
 */
#include "SdkEngine.h"

#include <algorithm>

#include "chart/ChartFixture.h"
#include "scene/SdkScene.h"

namespace platform {

namespace {

std::mutex& currentMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::weak_ptr<SdkEngine>& currentEngine()
{
    static std::weak_ptr<SdkEngine> engine;
    return engine;
}

} // namespace

SdkEngine::SdkEngine(std::shared_ptr<SdkCallLog> log)
    : m_log(std::move(log))
    , m_fixture(ChartFixture::harbourFixture())
{
}

std::shared_ptr<SdkEngine> SdkEngine::current()
{
    std::lock_guard<std::mutex> lock(currentMutex());
    return currentEngine().lock();
}

void SdkEngine::makeCurrent()
{
    std::lock_guard<std::mutex> lock(currentMutex());
    // weak_from_this gives an empty pointer unless a shared_ptr already owns the engine, so this
    // cannot be called from the constructor.
    currentEngine() = weak_from_this();
}

std::shared_ptr<const ChartFixture> SdkEngine::fixture() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_fixture;
}

void SdkEngine::setFixture(std::shared_ptr<const ChartFixture> fixture)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A null fixture is replaced by the empty one, so scenes are not handed null from here.
        m_fixture = fixture ? std::move(fixture) : ChartFixture::empty();
    }
    // The lock must be released by now: scenes() and fixture() take the same non-recursive mutex.
    // Reading the fixture again for each scene passes on the newest one if another thread has
    // replaced it meanwhile.
    for (const auto& scene : scenes()) {
        scene->setFixture(this->fixture());
    }
}

bool SdkEngine::loadFixture(const QString& path, QString* error)
{
    QString message;
    auto fixture = ChartFixture::fromFile(path, message);
    if (!fixture) {
        if (error) {
            *error = message;
        }
        return false;
    }
    setFixture(std::move(fixture));
    return true;
}

void SdkEngine::registerScene(const std::shared_ptr<SdkScene>& scene)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Expired entries are dropped only here, so the list does not grow with scenes that are gone;
    // scenes() just skips them.
    m_scenes.erase(std::remove_if(m_scenes.begin(), m_scenes.end(), [](const auto& s) { return s.expired(); }),
                   m_scenes.end());
    m_scenes.push_back(scene);
}

std::shared_ptr<SdkScene> SdkEngine::scene(const QString& name) const
{
    for (const auto& scene : scenes()) {
        // If two live scenes share a name, the one registered first is returned.
        if (scene->name() == name) {
            return scene;
        }
    }
    return nullptr;
}

std::vector<std::shared_ptr<SdkScene>> SdkEngine::scenes() const
{
    std::vector<std::shared_ptr<SdkScene>> out;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& weak : m_scenes) {
        if (auto scene = weak.lock()) {
            out.push_back(std::move(scene));
        }
    }
    return out;
}

void SdkEngine::setOwnShip(std::weak_ptr<OwnShipObjectStandIn> ownShip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ownShip = std::move(ownShip);
}

std::shared_ptr<OwnShipObjectStandIn> SdkEngine::ownShip() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_ownShip.lock();
}

void SdkEngine::setDispatcher(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dispatcher = std::move(dispatcher);
}

bool SdkEngine::postEvent(int id, std::any payload) const
{
    std::shared_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The strong pointer keeps the dispatcher alive during sendEvent, which runs outside the
        // lock so that it may call back into the engine.
        dispatcher = m_dispatcher.lock();
    }
    if (!dispatcher) {
        return false;
    }
    dispatcher->sendEvent(id, std::move(payload), velmora::event_dispatch::EventIdentity::now("sdk"));
    return true;
}

} // namespace platform
