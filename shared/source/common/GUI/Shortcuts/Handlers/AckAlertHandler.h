/*
 * Declares the shortcut handler with id 51; doRequest stays pure virtual, so a concrete subclass
 * must supply the action.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class AckAlertHandler : public ShortcutHandler {
public:
    static constexpr int kId = 51;
    explicit AckAlertHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override = 0;
};

} // namespace velmora::ecs::gui
