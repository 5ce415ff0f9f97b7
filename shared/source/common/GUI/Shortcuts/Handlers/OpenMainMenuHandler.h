/*
 * Declares shortcut handler 3, whose request asks the GUI root to open the menu; it does not close
 * an open one.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class OpenMainMenuHandler : public ShortcutHandler {
public:
    static constexpr int kId = 3;
    explicit OpenMainMenuHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
