/*
 * Declares shortcut handler 109, which asks the radar settings model for a lower range without
 * computing one itself.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ArpaRangeDownHandler : public ShortcutHandler {
public:
    static constexpr int kId = 109;
    explicit ArpaRangeDownHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
