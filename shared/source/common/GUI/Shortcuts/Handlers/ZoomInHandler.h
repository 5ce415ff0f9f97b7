/*
 * Declares the zoom in action, id 32, the counterpart of id 33; both defaults use no modifier.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ZoomInHandler : public ShortcutHandler {
public:
    static constexpr int kId = 32;
    explicit ZoomInHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
