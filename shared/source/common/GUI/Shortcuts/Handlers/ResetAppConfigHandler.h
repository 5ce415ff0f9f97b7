/*
 * Declares a hidden action under id 72.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ResetAppConfigHandler : public ShortcutHandler {
public:
    static constexpr int kId = 72;
    explicit ResetAppConfigHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    // Keeps this reset off the settings page, while its Ctrl+Alt default binding still triggers
    // it.
    bool isHide() const override { return true; }
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
