/*
 * Declares shortcut handler 107, which steps the radar sea setting down by one and stops at zero.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaSeaOutHandler : public ShortcutHandler {
public:
    static constexpr int kId = 107;
    explicit ArpaSeaOutHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
