/*
 * Declares the service mode action, id 54; privileges are checked at request time, not when the
 * handler is built.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class ServiceHandler : public ShortcutHandler {
public:
    static constexpr int kId = 54;
    explicit ServiceHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
