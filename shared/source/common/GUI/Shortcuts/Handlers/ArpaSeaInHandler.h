/*
 * Declares shortcut handler 106, which hands its id and config item to ShortcutHandler and
 * overrides description and request.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaSeaInHandler : public ShortcutHandler {
public:
    static constexpr int kId = 106;
    explicit ArpaSeaInHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
