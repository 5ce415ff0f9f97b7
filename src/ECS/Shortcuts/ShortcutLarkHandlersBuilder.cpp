/*
 * Creates this edition's handler objects for three shortcuts. Each is built from the caller's
 * config item and returned as the base handler type, so the calling code reaches the edition's
 * behaviour through virtual calls and needs none of these classes.
 */
#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"

#include "ECS/Shortcuts/AckAlertLarkHandler.h"
#include "ECS/Shortcuts/ActivateMobLarkHandler.h"
#include "ECS/Shortcuts/AdminPrivelegesLarkHandler.h"

namespace velmora::ecs::gui {

std::shared_ptr<ShortcutHandler> ShortcutLarkHandlersBuilder::buildAdminPrivelegesHandler(
    const ShortcutsConfigItem& item) const
{
    return std::make_shared<AdminPrivelegesLarkHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutLarkHandlersBuilder::buildActivateMobHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<ActivateMobLarkHandler>(item);
}

std::shared_ptr<ShortcutHandler> ShortcutLarkHandlersBuilder::buildAckAlertHandler(const ShortcutsConfigItem& item) const
{
    return std::make_shared<AckAlertLarkHandler>(item);
}

} // namespace velmora::ecs::gui
