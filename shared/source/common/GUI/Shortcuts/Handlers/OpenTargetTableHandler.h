/*
 * Declares the targets table action.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class OpenTargetTableHandler : public ShortcutHandler {
public:
    // Changing this would detach binding records that carry id 4 from the action.
    static constexpr int kId = 4;
    explicit OpenTargetTableHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
