/*
 * Pairs handler id 2 with opening the settings.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class OpenSettingsHandler : public ShortcutHandler {
public:
    // Doubles as a case label in the builder, so two handlers cannot share a value.
    static constexpr int kId = 2;
    explicit OpenSettingsHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
