#pragma once

#include "GUI/Shortcuts/Handlers/AdminPrivelegesHandler.h"

namespace velmora::ecs::gui {

// This edition keeps the key bound but gives it no action; it is not offered on the page.
class AdminPrivelegesLarkHandler : public AdminPrivelegesHandler {
public:
    using AdminPrivelegesHandler::AdminPrivelegesHandler;
    bool isHide() const override { return true; }
    void doRequest() const override {}
};

} // namespace velmora::ecs::gui
