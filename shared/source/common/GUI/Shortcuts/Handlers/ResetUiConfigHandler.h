/*
 * Declares the GUI reset under id 71, which, unlike the application config reset, does not report
 * itself as hidden.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ResetUiConfigHandler : public ShortcutHandler {
public:
    static constexpr int kId = 71;
    explicit ResetUiConfigHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
