#pragma once

#include <memory>

#include "SceneLayer.h"

namespace platform {

// The engine's layer for each custom layer id 0..17; null for any other id.
class LayerFactory {
public:
    static std::unique_ptr<SceneLayer> create(int id);
};

} // namespace platform
