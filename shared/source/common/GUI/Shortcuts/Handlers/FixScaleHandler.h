/*
 * Declares shortcut handler 34, which fixes or releases the chart scale depending on the scale
 * stored in the chart settings.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class FixScaleHandler : public ShortcutHandler {
public:
    static constexpr int kId = 34;
    explicit FixScaleHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
