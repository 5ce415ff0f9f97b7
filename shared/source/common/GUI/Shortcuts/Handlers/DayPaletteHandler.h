/*
 * Declares shortcut handler 36, which selects the day palette outright, so repeating it does not
 * toggle back.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class DayPaletteHandler : public ShortcutHandler {
public:
    static constexpr int kId = 36;
    explicit DayPaletteHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
