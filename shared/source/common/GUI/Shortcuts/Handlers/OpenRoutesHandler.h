/*
 * Declares the handler for id 5, the number by which a binding record selects the routes action.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class OpenRoutesHandler : public ShortcutHandler {
public:
    static constexpr int kId = 5;
    explicit OpenRoutesHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
