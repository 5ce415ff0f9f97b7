/*
 * Declares shortcut handler 101, a toggle for the radar layer that takes its current state from
 * the radar settings model.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaOverlayHandler : public ShortcutHandler {
public:
    static constexpr int kId = 101;
    explicit ArpaOverlayHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
