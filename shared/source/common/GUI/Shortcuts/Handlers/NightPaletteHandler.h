/*
 * Declares shortcut handler 38, which selects the night palette outright, so a second request
 * leaves it selected.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class NightPaletteHandler : public ShortcutHandler {
public:
    static constexpr int kId = 38;
    explicit NightPaletteHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
