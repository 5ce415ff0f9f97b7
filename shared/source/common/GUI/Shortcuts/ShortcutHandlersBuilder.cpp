/*
 * Turns a list of binding records into live handler objects. construct walks the records in order
 * and passes each to buildById, which maps the numeric handler id to one of the builder's virtual
 * build methods; that method allocates the concrete handler, and the base constructor copies the
 * binding out of the record. Going through virtual methods lets a derived builder replace a single
 * action while the id mapping stays in one place. Records whose id matches no case leave no entry
 * in the result.
 */
#include "GUI/Shortcuts/ShortcutHandlersBuilder.h"

#include "GUI/Shortcuts/Handlers/AckAlertHandler.h"
#include "GUI/Shortcuts/Handlers/ActivateMobHandler.h"
#include "GUI/Shortcuts/Handlers/AdminPrivelegesHandler.h"
#include "GUI/Shortcuts/Handlers/AddEventMarkHandler.h"
#include "GUI/Shortcuts/Handlers/AheadHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaClutterInHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaClutterOutHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaGainInHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaGainOutHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaOverlayHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaRangeDownHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaRangeUpHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaSeaInHandler.h"
#include "GUI/Shortcuts/Handlers/ArpaSeaOutHandler.h"
#include "GUI/Shortcuts/Handlers/DayPaletteHandler.h"
#include "GUI/Shortcuts/Handlers/DuskPaletteHandler.h"
#include "GUI/Shortcuts/Handlers/EnableArpaHandler.h"
#include "GUI/Shortcuts/Handlers/FixScaleHandler.h"
#include "GUI/Shortcuts/Handlers/NightPaletteHandler.h"
#include "GUI/Shortcuts/Handlers/OpenHelpHandler.h"
#include "GUI/Shortcuts/Handlers/OpenMainMenuHandler.h"
#include "GUI/Shortcuts/Handlers/OpenRoutesHandler.h"
#include "GUI/Shortcuts/Handlers/OpenSettingsHandler.h"
#include "GUI/Shortcuts/Handlers/OpenTargetTableHandler.h"
#include "GUI/Shortcuts/Handlers/RangeRingsHandler.h"
#include "GUI/Shortcuts/Handlers/ResetAppConfigHandler.h"
#include "GUI/Shortcuts/Handlers/ResetUiConfigHandler.h"
#include "GUI/Shortcuts/Handlers/ServiceHandler.h"
#include "GUI/Shortcuts/Handlers/SilenceAlertsHandler.h"
#include "GUI/Shortcuts/Handlers/StandardDisplayHandler.h"
#include "GUI/Shortcuts/Handlers/SwitchChartOrientationHandler.h"
#include "GUI/Shortcuts/Handlers/ZoomInHandler.h"
#include "GUI/Shortcuts/Handlers/ZoomOutHandler.h"

namespace velmora::ecs::gui {

namespace {

// Calls the builder from outside the class, so the build methods have to be public, and each call
// reaches the derived override if there is one. For a record with id 5 the switch picks
// buildOpenRoutesHandler and returns its result.
std::shared_ptr<ShortcutHandler> buildById(const ShortcutHandlersBuilder& builder, const ShortcutsConfigItem& item)
{
    // Each label is the handler's own kId, so the numbers are not repeated here, and a duplicate
    // between two handlers stops compilation instead of shadowing an action.
    switch (item.handler_id) {
    case OpenHelpHandler::kId:
        return builder.buildOpenHelpHandler(item);
    case OpenSettingsHandler::kId:
        return builder.buildOpenSettingsHandler(item);
    // This method is pure in the builder, as are the ones for ActivateMobHandler and
    // AckAlertHandler: their headers are needed here for the ids, while the objects come from the
    // derived builder.
    case AdminPrivelegesHandler::kId:
        return builder.buildAdminPrivelegesHandler(item);
    case ActivateMobHandler::kId:
        return builder.buildActivateMobHandler(item);
    case AheadHandler::kId:
        return builder.buildAheadHandler(item);
    case StandardDisplayHandler::kId:
        return builder.buildStandardDisplayHandler(item);
    case AckAlertHandler::kId:
        return builder.buildAckAlertHandler(item);
    case AddEventMarkHandler::kId:
        return builder.buildAddEventMarkHandler(item);
    case DayPaletteHandler::kId:
        return builder.buildDayPaletteHandler(item);
    case DuskPaletteHandler::kId:
        return builder.buildDuskPaletteHandler(item);
    case NightPaletteHandler::kId:
        return builder.buildNightPaletteHandler(item);
    case ArpaOverlayHandler::kId:
        return builder.buildArpaOverlayHandler(item);
    case ZoomInHandler::kId:
        return builder.buildZoomInHandler(item);
    case ZoomOutHandler::kId:
        return builder.buildZoomOutHandler(item);
    case OpenMainMenuHandler::kId:
        return builder.buildOpenMainMenuHandler(item);
    case SwitchChartOrientationHandler::kId:
        return builder.buildSwitchChartOrientationHandler(item);
    case ArpaGainInHandler::kId:
        return builder.buildArpaGainInHandler(item);
    case ArpaGainOutHandler::kId:
        return builder.buildArpaGainOutHandler(item);
    case ArpaClutterInHandler::kId:
        return builder.buildArpaClutterInHandler(item);
    case ArpaClutterOutHandler::kId:
        return builder.buildArpaClutterOutHandler(item);
    case ArpaSeaInHandler::kId:
        return builder.buildArpaSeaInHandler(item);
    case ArpaSeaOutHandler::kId:
        return builder.buildArpaSeaOutHandler(item);
    case RangeRingsHandler::kId:
        return builder.buildRangeRingsHandler(item);
    case OpenTargetTableHandler::kId:
        return builder.buildOpenTargetTableHandler(item);
    case EnableArpaHandler::kId:
        return builder.buildEnableArpaHandler(item);
    case ArpaRangeUpHandler::kId:
        return builder.buildArpaRangeUpHandler(item);
    case ArpaRangeDownHandler::kId:
        return builder.buildArpaRangeDownHandler(item);
    case ResetUiConfigHandler::kId:
        return builder.buildResetUiConfigHandler(item);
    case FixScaleHandler::kId:
        return builder.buildFixScaleHandler(item);
    case ResetAppConfigHandler::kId:
        return builder.buildResetAppConfigHandler(item);
    case ServiceHandler::kId:
        return builder.buildServiceHandler(item);
    case OpenRoutesHandler::kId:
        return builder.buildOpenRoutesHandler(item);
    case SilenceAlertsHandler::kId:
        return builder.buildSilenceAlertsHandler(item);
    default:
        // An unknown id is not treated as an error; null tells construct to skip the record.
        return nullptr;
    }
}

} // namespace

// The default implementations from here on differ only in the concrete type. The result is typed
// as the base class, whose virtual doRequest and destructor let callers treat every action alike.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildOpenHelpHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<OpenHelpHandler>(item);
}

// Id 2 leads here; the default table binds it with no modifier and no mouse button.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildOpenSettingsHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<OpenSettingsHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildAheadHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<AheadHandler>(item);
}

// For id 35. The new handler starts with its changed flag false, as that flag is not part of the
// record.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildStandardDisplayHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<StandardDisplayHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildAddEventMarkHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<AddEventMarkHandler>(item);
}

// The day, dusk and night handlers each have a case of their own in the switch, so each can carry
// its own binding.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildDayPaletteHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<DayPaletteHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildDuskPaletteHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<DuskPaletteHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildNightPaletteHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<NightPaletteHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaOverlayHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaOverlayHandler>(item);
}

// For id 32. The base constructor copies key, modifiers and buttons, so the handler does not
// depend on the record afterwards.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildZoomInHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ZoomInHandler>(item);
}

// For id 33, a type of its own rather than zoom in with a direction flag, so it has its own
// description and binding.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildZoomOutHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ZoomOutHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildOpenMainMenuHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<OpenMainMenuHandler>(item);
}

// Id 31 arrives here, by default with the Alt modifier.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildSwitchChartOrientationHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<SwitchChartOrientationHandler>(item);
}

// The in and out variants of gain, clutter and sea are six types with six cases. Swapping two of
// these bodies would still compile, because all share one return type, so check the type name when
// editing.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaGainInHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaGainInHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaGainOutHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaGainOutHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaClutterInHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaClutterInHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaClutterOutHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaClutterOutHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaSeaInHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaSeaInHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaSeaOutHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaSeaOutHandler>(item);
}

// For id 39. Building it does not need radar mode, since the handler checks the mode on each
// request.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildRangeRingsHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<RangeRingsHandler>(item);
}

// For id 4, by default an Alt binding.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildOpenTargetTableHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<OpenTargetTableHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildEnableArpaHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<EnableArpaHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaRangeUpHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaRangeUpHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildArpaRangeDownHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ArpaRangeDownHandler>(item);
}

// For id 71. Nothing is deleted at this point, only when the handler's doRequest runs.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildResetUiConfigHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ResetUiConfigHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildFixScaleHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<FixScaleHandler>(item);
}

// For id 72. The handler is built like the others although it reports itself hidden, because its
// binding must still trigger it.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildResetAppConfigHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ResetAppConfigHandler>(item);
}

// For id 54. Privileges are not looked at here, so the handler exists for users without them too.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildServiceHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ServiceHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildOpenRoutesHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<OpenRoutesHandler>(item);
}

// For id 52. Silencing has this shared default, whereas acknowledging an alert is left to the
// derived builder.
std::shared_ptr<ShortcutHandler> ShortcutHandlersBuilder::buildSilenceAlertsHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<SilenceAlertsHandler>(item);
}

// Leaves the config untouched and returns a fresh list on every call; an empty config gives an
// empty list. For records with id 5, an unknown id and id 2, the routes handler lands at index 0
// and the settings handler at index 1, so positions in the list need not match positions in the
// config.
std::deque<std::shared_ptr<ShortcutHandler>> ShortcutHandlersBuilder::construct(const ShortcutsConfig& config) const
{
    std::deque<std::shared_ptr<ShortcutHandler>> handlers;
    for (const ShortcutsConfigItem& item : config) {
        // Passing *this keeps the dispatch virtual. The null test also drops a record for which an
        // override returned nothing.
        if (std::shared_ptr<ShortcutHandler> handler = buildById(*this, item)) {
            // Moved because the local is not used again, which spares a reference count change.
            handlers.push_back(std::move(handler));
        }
    }
    return handlers;
}

} // namespace velmora::ecs::gui
