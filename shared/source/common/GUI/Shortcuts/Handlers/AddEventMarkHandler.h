/*
 * Declares shortcut handler 53, whose request adds an event mark through the logbook's event model
 * when that is available.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class AddEventMarkHandler : public ShortcutHandler {
public:
    static constexpr int kId = 53;
    explicit AddEventMarkHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
