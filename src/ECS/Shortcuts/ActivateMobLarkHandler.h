#pragma once

#include "GUI/Shortcuts/Handlers/ActivateMobHandler.h"

namespace velmora::ecs::gui {

// This edition keeps the key bound but gives it no action; it is not offered on the page.
class ActivateMobLarkHandler : public ActivateMobHandler {
public:
    using ActivateMobHandler::ActivateMobHandler;
    bool isHide() const override { return true; }
    void doRequest() const override {}
};

} // namespace velmora::ecs::gui
