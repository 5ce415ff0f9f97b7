#pragma once

#include <cstddef>

namespace velmora::ecs::gui {

// What the shortcut manager tells the settings page: a shown row's binding changed, or the
// press the page waited for arrived.
class IShortcutsManagerCallback {
public:
    virtual ~IShortcutsManagerCallback() = default;
    virtual void onShortcutChanged(size_t index) = 0;
    virtual void onCapture(int key, unsigned int modifiers) = 0;
    virtual void onMouseCapture(int buttons) = 0;
};

} // namespace velmora::ecs::gui
