/*
 * Declares shortcut handler 108, which asks the radar settings model for a higher range without
 * computing one itself.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaRangeUpHandler : public ShortcutHandler {
public:
    static constexpr int kId = 108;
    explicit ArpaRangeUpHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
