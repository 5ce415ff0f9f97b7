/*
 * Adds an event mark to the logbook from a shortcut, reaching the event model through the GUI root
 * and the logbook model.
 */
#include "GUI/Shortcuts/Handlers/AddEventMarkHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString AddEventMarkHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Event Marker");
}

void AddEventMarkHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "AddEventMark";
    GuiBase* root = gui();
    LogbookModel* logbook = root != nullptr ? root->m_logbookModel : nullptr;
    // Each link in the chain may be null, in which case the request ends without a mark.
    if (EventModel* events = logbook != nullptr ? logbook->logbookEventModel() : nullptr) {
        events->addEventMark();
    }
}

} // namespace velmora::ecs::gui
