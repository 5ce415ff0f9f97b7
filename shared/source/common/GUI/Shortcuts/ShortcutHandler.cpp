/*
 * Copies a binding record into a handler and gives the concrete actions null-tolerant access to
 * the application's GUI, main window and settings. Each accessor asks for the App again on every
 * call, so no pointer is kept between requests.
 */
#include "GUI/Shortcuts/ShortcutHandler.h"

#include "GUI/GuiBase.h"
#include "Settings/Settings.h"
#include "app/App.h"

namespace velmora::ecs::gui {

ShortcutHandler::ShortcutHandler(int handlerId, const ShortcutsConfigItem& item)
    : m_key(item.key),
      m_modifiers(item.modifiers),
      m_handlerId(handlerId),
      m_mouseButtons(static_cast<int>(item.mouse_buttons))
{
}

QString ShortcutHandler::getMouseButtons() const
{
    return ShortcutsConfigItem::mouseButtonsToString(m_mouseButtons);
}

QString ShortcutHandler::getKeySequence() const
{
    return ShortcutsConfigItem::toString(m_key, m_modifiers);
}

GuiBase* ShortcutHandler::gui()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetGui() : nullptr;
}

VLMWindow* ShortcutHandler::mainWindow()
{
    GuiBase* root = gui();
    // Window 0 is the one the zoom and orientation actions work on.
    return root != nullptr ? root->getWindow(0) : nullptr;
}

settings::Settings* ShortcutHandler::settingsRoot()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

settings::EcsSettings* ShortcutHandler::ecsSettings()
{
    settings::Settings* root = settingsRoot();
    // A missing App and missing settings both end up as null here.
    return root != nullptr ? root->ecsSettings() : nullptr;
}

} // namespace velmora::ecs::gui
