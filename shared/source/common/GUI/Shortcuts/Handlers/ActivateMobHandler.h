/*
 * Declares shortcut handler 50, which activates MOB through the SAR model or reports that the
 * vessel position is missing.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ActivateMobHandler : public ShortcutHandler {
public:
    static constexpr int kId = 50;
    explicit ActivateMobHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
