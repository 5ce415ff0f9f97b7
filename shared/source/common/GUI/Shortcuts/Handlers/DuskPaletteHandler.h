/*
 * Declares shortcut handler 37, which selects the dusk palette outright, whichever palette was in
 * use before.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class DuskPaletteHandler : public ShortcutHandler {
public:
    static constexpr int kId = 37;
    explicit DuskPaletteHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
