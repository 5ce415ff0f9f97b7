/*
 * Declares the alert silencing action, id 52, whose default binding takes both Ctrl and Shift.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class SilenceAlertsHandler : public ShortcutHandler {
public:
    static constexpr int kId = 52;
    explicit SilenceAlertsHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
