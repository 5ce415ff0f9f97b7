/*
 * Supplies the translated label for the alert-acknowledge shortcut; the action is left to derived
 * classes.
 */
#include "GUI/Shortcuts/Handlers/AckAlertHandler.h"

#include <QCoreApplication>

namespace velmora::ecs::gui {

QString AckAlertHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Alert acknowledge");
}

} // namespace velmora::ecs::gui
