#pragma once

#include <QString>

#include "GUI/Shortcuts/ShortcutsConfigItem.h"

namespace velmora::ecs::settings {
class Settings;
class EcsSettings;
} // namespace velmora::ecs::settings

namespace velmora::ecs::gui {

class GuiBase;
class VLMWindow;

// One action a key or mouse binding triggers. It carries its binding and the flag the manager
// sets when the binding changed and the page has not been told yet.
class ShortcutHandler {
public:
    ShortcutHandler(int handlerId, const ShortcutsConfigItem& item);
    virtual ~ShortcutHandler() = default;

    virtual QString getMouseButtons() const;
    virtual QString getKeySequence() const;
    virtual QString getDescription() const = 0;
    // Hidden handlers stay off the settings page; their bindings still trigger them.
    virtual bool isHide() const { return false; }
    virtual void doRequest() const = 0;

    int key() const { return m_key; }
    unsigned int modifiers() const { return m_modifiers; }
    int handlerId() const { return m_handlerId; }
    int mouseButtons() const { return m_mouseButtons; }
    bool isChanged() const { return m_changed; }

    void setKey(int key, unsigned int modifiers)
    {
        m_key = key;
        m_modifiers = modifiers;
    }
    void setMouseButtons(int buttons) { m_mouseButtons = buttons; }
    void setChanged(bool changed) { m_changed = changed; }

protected:
    // What the actions reach; null when missing (the action then ends without effect).
    static GuiBase* gui();
    static VLMWindow* mainWindow();
    static settings::Settings* settingsRoot();
    static settings::EcsSettings* ecsSettings();

private:
    int m_key = 0;
    unsigned int m_modifiers = 0;
    int m_handlerId = 0;
    int m_mouseButtons = 0;
    bool m_changed = false;
};

} // namespace velmora::ecs::gui
