/*
 * Declares shortcut handler 70, which drops admin privileges directly but goes through a password
 * dialog to gain them.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class AdminPrivelegesHandler : public ShortcutHandler {
public:
    static constexpr int kId = 70;
    explicit AdminPrivelegesHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
