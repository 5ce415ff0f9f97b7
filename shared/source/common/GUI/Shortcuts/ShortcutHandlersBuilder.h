/*
 * Declares the factory that maps binding records to shortcut actions. A caller hands construct a
 * config, and construct picks one build method per record by its id. Thirty build methods have a
 * default body; the three pure ones mean that only a derived class can be instantiated. The class
 * has no data members, so one builder can serve several configs in turn.
 */
#pragma once

#include <deque>
#include <memory>

#include "GUI/Shortcuts/ShortcutHandler.h"
#include "GUI/Shortcuts/ShortcutsConfigItem.h"

namespace velmora::ecs::gui {

// Turns a binding set into handler objects. An edition supplies the three actions whose
// behaviour is its own (POB, alert acknowledge, service privileges).
class ShortcutHandlersBuilder {
public:
    // Virtual so that a derived builder can be deleted through a pointer to this class.
    virtual ~ShortcutHandlersBuilder() = default;

    // The build methods are public because the id lookup is a free function outside the class.
    // Overriding one changes the object made for its id, not which id leads to it.
    virtual std::shared_ptr<ShortcutHandler> buildOpenHelpHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildOpenSettingsHandler(const ShortcutsConfigItem& item) const;
    // Returning null from an implementation makes construct leave the record out.
    virtual std::shared_ptr<ShortcutHandler> buildAdminPrivelegesHandler(const ShortcutsConfigItem& item) const = 0;
    // The id that leads here is ActivateMobHandler::kId, whatever type the derived class returns.
    virtual std::shared_ptr<ShortcutHandler> buildActivateMobHandler(const ShortcutsConfigItem& item) const = 0;
    virtual std::shared_ptr<ShortcutHandler> buildAheadHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildStandardDisplayHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildAckAlertHandler(const ShortcutsConfigItem& item) const = 0;
    virtual std::shared_ptr<ShortcutHandler> buildAddEventMarkHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildDayPaletteHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildDuskPaletteHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildNightPaletteHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaOverlayHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildZoomInHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildZoomOutHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildOpenMainMenuHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildSwitchChartOrientationHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaGainInHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaGainOutHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaClutterInHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaClutterOutHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaSeaInHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaSeaOutHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildRangeRingsHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildOpenTargetTableHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildEnableArpaHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaRangeUpHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildArpaRangeDownHandler(const ShortcutsConfigItem& item) const;
    // Produces a handler that may be listed, while buildResetAppConfigHandler makes a hidden one.
    virtual std::shared_ptr<ShortcutHandler> buildResetUiConfigHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildFixScaleHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildResetAppConfigHandler(const ShortcutsConfigItem& item) const;
    // The default handler checks admin privileges itself on each request, so an override that
    // returns another type has to bring its own check.
    virtual std::shared_ptr<ShortcutHandler> buildServiceHandler(const ShortcutsConfigItem& item) const;
    virtual std::shared_ptr<ShortcutHandler> buildOpenRoutesHandler(const ShortcutsConfigItem& item) const;
    // A new action needs a method here, its definition and a case in the id switch; without the
    // case its records are skipped silently.
    virtual std::shared_ptr<ShortcutHandler> buildSilenceAlertsHandler(const ShortcutsConfigItem& item) const;

    // One handler per record whose id names an action, in record order; other records are
    // skipped. A repeated id gives two handlers.
    std::deque<std::shared_ptr<ShortcutHandler>> construct(const ShortcutsConfig& config) const;
};

} // namespace velmora::ecs::gui
