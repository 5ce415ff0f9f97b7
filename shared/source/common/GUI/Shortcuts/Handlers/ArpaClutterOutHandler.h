/*
 * Declares shortcut handler 105, which steps the radar clutter setting down by one and stops at
 * zero.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaClutterOutHandler : public ShortcutHandler {
public:
    static constexpr int kId = 105;
    explicit ArpaClutterOutHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
