#pragma once

#include "GUI/Shortcuts/Handlers/AckAlertHandler.h"

namespace velmora::ecs::gui {

// Acknowledges the alert the alert model counts as the most dangerous.
class AckAlertLarkHandler : public AckAlertHandler {
public:
    using AckAlertHandler::AckAlertHandler;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
