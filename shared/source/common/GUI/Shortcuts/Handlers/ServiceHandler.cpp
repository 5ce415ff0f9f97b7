/*
 * Requests an exit into service mode, but requires admin privileges first; without them it opens
 * the password dialog and stops there.
 */
#include "GUI/Shortcuts/Handlers/ServiceHandler.h"

#include <QCoreApplication>

#include <any>
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "event_dispatch/EventIds.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ServiceHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Service mode");
}

void ServiceHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "Service";
    GuiBase* root = gui();
    if (root == nullptr) {
        return;
    }
    if (!root->isAdminPrivilegesEnabled()) {
        emit root->openWidget(QStringLiteral("adminPassDialog"));
        // The handler does not wait for the dialog; a later request checks the privileges afresh.
        return;
    }
    App* app = App::GetInstance();
    const auto dispatcher = app != nullptr ? app->getEventDispatcher() : nullptr;
    // The payload sent below holds exactly an int, and any_cast does not convert, so changing its
    // type would break receivers.
    if (dispatcher != nullptr) {
        // 0: reboot into service mode.
        dispatcher->sendEvent(event_dispatch::ExitRequest, std::any(int(0)), event_dispatch::EventIdentity::now());
    }
}

} // namespace velmora::ecs::gui
