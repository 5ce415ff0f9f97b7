/*
 * Declares the standard display toggle, id 35. The handler holds no on/off state; the GUI root
 * does.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class StandardDisplayHandler : public ShortcutHandler {
public:
    static constexpr int kId = 35;
    explicit StandardDisplayHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
