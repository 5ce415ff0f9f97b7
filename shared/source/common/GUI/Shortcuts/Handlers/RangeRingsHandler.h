/*
 * Ties id 39 to the range ring toggle; the default bindings give it Alt as its modifier.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class RangeRingsHandler : public ShortcutHandler {
public:
    static constexpr int kId = 39;
    explicit RangeRingsHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
