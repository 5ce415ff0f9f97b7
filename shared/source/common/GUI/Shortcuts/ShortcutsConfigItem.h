#pragma once

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace velmora::ecs::gui {

// One binding of a shortcut action: a key with its modifiers and/or a mouse button.
struct ShortcutsConfigItem {
    int32_t key = 0;          // Qt key code; 0: no key
    uint32_t modifiers = 0;   // Qt keyboard-modifier flags as a key event reports them
    int32_t handler_id = 0;   // the action's fixed number
    uint32_t mouse_buttons = 0; // Qt mouse-button value; 0: no button

    bool operator==(const ShortcutsConfigItem& other) const
    {
        return key == other.key && modifiers == other.modifiers && handler_id == other.handler_id &&
               mouse_buttons == other.mouse_buttons;
    }

    // The key text shown on the settings page ("Ctrl+A", "Win L"); never translated.
    static QString toString(int key, unsigned int modifiers);
    // The mouse text ("Middle Button", "Button #64"); empty for no button.
    static QString mouseButtonsToString(int buttons);
};

using ShortcutsConfig = std::vector<ShortcutsConfigItem>;

// The factory bindings, one per action.
ShortcutsConfig defaultShortcutsConfig();

void to_json(nlohmann::json& json, const ShortcutsConfigItem& item);
void from_json(const nlohmann::json& json, ShortcutsConfigItem& item);

namespace serialize {

// Writes the set as {"items": [...]}, 4-space indent and a final line break. False, with the
// reason in error, when the stream fails or writing throws.
bool to_json(const ShortcutsConfig& config, std::ostream& out, std::string& error);

// Reads a whole document; on failure config is untouched and error holds the reason (empty for
// a null or empty document). Never throws.
bool from_json(const std::string& text, ShortcutsConfig& config, std::string& error);

} // namespace serialize

} // namespace velmora::ecs::gui
