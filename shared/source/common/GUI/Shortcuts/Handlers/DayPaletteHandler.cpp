/*
 * Selects the day palette from a shortcut by storing 0 as the display palette setting; without ECS
 * settings the request does nothing. Dusk and night store 1 and 2.
 */
#include "GUI/Shortcuts/Handlers/DayPaletteHandler.h"

#include <QCoreApplication>

#include "Settings/EcsSettings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString DayPaletteHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Day Palette");
}

void DayPaletteHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "DayPalette";
    if (settings::EcsSettings* ecs = ecsSettings()) {
        ecs->setSetting(settings::EcsSettings::SYSTEM_DISPLAY_PALETTE, 0, true);
    }
}

} // namespace velmora::ecs::gui
