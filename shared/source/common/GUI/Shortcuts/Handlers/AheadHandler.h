/*
 * Declares shortcut handler 30, whose request centres the main scene on the own ship's position
 * when both are available.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class AheadHandler : public ShortcutHandler {
public:
    static constexpr int kId = 30;
    explicit AheadHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
