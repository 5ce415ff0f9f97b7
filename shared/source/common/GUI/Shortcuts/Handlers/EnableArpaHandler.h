/*
 * Declares shortcut handler 100, which switches ARPA sensors on or off according to the state of a
 * priority 0 one.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class EnableArpaHandler : public ShortcutHandler {
public:
    static constexpr int kId = 100;
    explicit EnableArpaHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
