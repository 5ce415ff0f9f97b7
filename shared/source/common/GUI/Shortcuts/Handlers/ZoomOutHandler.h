/*
 * Declares the zoom out action, id 33; the builder matches ids by value, so their order does not
 * matter.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ZoomOutHandler : public ShortcutHandler {
public:
    static constexpr int kId = 33;
    explicit ZoomOutHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
