#pragma once

#include <string>

#include "SceneLayer.h"

namespace platform {

// A layer object that is both the engine's layer interface (what the module casts to) and
// the scene's SceneLayer.
template <class Interface>
class LayerStandIn : public Interface, public SceneLayer {
public:
    explicit LayerStandIn(int id)
        : SceneLayer(id)
    {
    }

    ILayer* asLayer() override { return this; }

    bool setVisible(bool visible) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_visible = visible;
            record(std::string("setVisible(") + (visible ? "true" : "false") + ")");
        }
        notifyChanged();
        return true;
    }

    bool isVisible() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_visible;
    }
};

} // namespace platform
