/*
 * Selects the dusk palette from a shortcut by storing 1 in the display palette setting that the
 * day and night handlers also write; null ECS settings end the request.
 */
#include "GUI/Shortcuts/Handlers/DuskPaletteHandler.h"

#include <QCoreApplication>

#include "Settings/EcsSettings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString DuskPaletteHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Dusk Palette");
}

void DuskPaletteHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "DuskPalette";
    if (settings::EcsSettings* ecs = ecsSettings()) {
        ecs->setSetting(settings::EcsSettings::SYSTEM_DISPLAY_PALETTE, 1, true);
    }
}

} // namespace velmora::ecs::gui
