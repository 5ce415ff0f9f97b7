/*
 * Declares shortcut handler 103, which steps the radar gain down by one and stops at zero.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaGainOutHandler : public ShortcutHandler {
public:
    static constexpr int kId = 103;
    explicit ArpaGainOutHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
