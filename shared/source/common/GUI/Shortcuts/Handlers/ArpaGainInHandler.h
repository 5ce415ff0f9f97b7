/*
 * Declares shortcut handler 102, which steps the radar gain up by one until it has reached 100.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaGainInHandler : public ShortcutHandler {
public:
    static constexpr int kId = 102;
    explicit ArpaGainInHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
