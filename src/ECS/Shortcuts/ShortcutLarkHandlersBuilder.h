#pragma once

#include "GUI/Shortcuts/ShortcutHandlersBuilder.h"

namespace velmora::ecs::gui {

// The edition's builder: its own POB, alert acknowledge and service-privileges handlers.
class ShortcutLarkHandlersBuilder : public ShortcutHandlersBuilder {
public:
    std::shared_ptr<ShortcutHandler> buildAdminPrivelegesHandler(const ShortcutsConfigItem& item) const override;
    std::shared_ptr<ShortcutHandler> buildActivateMobHandler(const ShortcutsConfigItem& item) const override;
    std::shared_ptr<ShortcutHandler> buildAckAlertHandler(const ShortcutsConfigItem& item) const override;
};

} // namespace velmora::ecs::gui
