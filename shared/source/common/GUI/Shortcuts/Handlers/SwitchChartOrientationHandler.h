/*
 * Declares the chart orientation action; the handler builder turns records with id 31 into it.
 */
#pragma once

#include "GUI/Shortcuts/ShortcutHandler.h"

namespace velmora::ecs::gui {

class SwitchChartOrientationHandler : public ShortcutHandler {
public:
    static constexpr int kId = 31;
    explicit SwitchChartOrientationHandler(const ShortcutsConfigItem& item) : ShortcutHandler(kId, item) {}

    QString getDescription() const override;
    void doRequest() const override;
};

} // namespace velmora::ecs::gui
