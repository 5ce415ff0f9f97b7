#pragma once

#include <QRectF>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../render/GeoPicture.h"

class ILayer;
class IChartObject;

namespace platform {

// The scene's side of a custom layer: its id, visibility, the calls it received (in order,
// for tests) and what it draws and offers to picks. Each layer guards its state with its own
// mutex; the scene is told of changes after that lock is released.
class SceneLayer {
public:
    explicit SceneLayer(int id);
    virtual ~SceneLayer();

    int id() const { return m_id; }
    virtual ILayer* asLayer() = 0;
    bool visible() const;
    std::vector<std::string> calls() const;
    void setChangeListener(std::function<void()> listener);

    // Adds what the layer shows (nothing while hidden).
    void draw(GeoPicture& picture) const;
    // Adds the layer's pickable objects that lie in the lon/lat rectangle (none while hidden).
    void collectObjects(const QRectF& lonLatRect, std::vector<std::shared_ptr<IChartObject>>& out) const;

protected:
    virtual void drawLocked(GeoPicture& picture) const;
    virtual void collectLocked(const QRectF& lonLatRect, std::vector<std::shared_ptr<IChartObject>>& out) const;
    // With m_mutex held.
    void record(std::string call);
    // Without m_mutex held.
    void notifyChanged() const;
    // Identity of the layer's n-th object, distinct across layers.
    uint64_t objectIdentity(uint64_t n) const { return (static_cast<uint64_t>(m_id + 1) << 40) | n; }

    mutable std::mutex m_mutex;
    bool m_visible = true;

private:
    const int m_id;
    std::vector<std::string> m_calls;
    std::function<void()> m_listener;
};

} // namespace platform
