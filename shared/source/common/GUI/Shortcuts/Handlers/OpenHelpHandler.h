/*
 * Declares shortcut handler 1, whose request asks the GUI root to open help and holds no state of
 * its own.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class OpenHelpHandler : public ShortcutHandler {
public:
    static constexpr int kId = 1;
    explicit OpenHelpHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
