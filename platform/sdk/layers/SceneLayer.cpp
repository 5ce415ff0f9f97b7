/*
 * One mutex guards a layer's whole state. The public draw and pick calls lock it, test visibility
 * and hand over to the Locked hooks, which subclasses override and which must not lock again. News
 * of a change goes outward through a single listener, once the lock is free.
 */
#include "SceneLayer.h"

namespace platform {

SceneLayer::SceneLayer(int id)
    : m_id(id)
{
}

SceneLayer::~SceneLayer() = default;

bool SceneLayer::visible() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_visible;
}

std::vector<std::string> SceneLayer::calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void SceneLayer::setChangeListener(std::function<void()> listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

void SceneLayer::draw(GeoPicture& picture) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_visible) {
        drawLocked(picture);
    }
}

void SceneLayer::collectObjects(const QRectF& lonLatRect, std::vector<std::shared_ptr<IChartObject>>& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_visible) {
        collectLocked(lonLatRect, out);
    }
}

void SceneLayer::drawLocked(GeoPicture&) const {}

void SceneLayer::collectLocked(const QRectF&, std::vector<std::shared_ptr<IChartObject>>&) const {}

void SceneLayer::record(std::string call) { m_calls.push_back(std::move(call)); }

void SceneLayer::notifyChanged() const
{
    // The listener is copied under the lock but called outside it: it may come back into draw or
    // collectObjects, and std::mutex is not recursive.
    std::function<void()> listener;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        listener = m_listener;
    }
    if (listener) {
        listener();
    }
}

} // namespace platform
