// Each input is what a stranger's medium may hold as a binding set. Reading must never throw or
// crash; a set it accepts is built into handlers as an import builds it, and written and read
// back it must give the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "GUI/Shortcuts/ShortcutHandler.h"
#include "GUI/Shortcuts/ShortcutsConfigItem.h"

using namespace velmora::ecs::gui;

namespace {

bool sameRecords(const ShortcutsConfig& a, const ShortcutsConfig& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].key != b[i].key || a[i].modifiers != b[i].modifiers || a[i].handler_id != b[i].handler_id ||
            a[i].mouse_buttons != b[i].mouse_buttons) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ShortcutsConfig config;
    std::string error;
    if (!serialize::from_json(text, config, error)) {
        if (!config.empty()) {
            std::abort(); // a failed read uses none of its records
        }
        return 0;
    }
    static const ShortcutLarkHandlersBuilder builder;
    const auto handlers = builder.construct(config);
    if (handlers.size() > config.size()) {
        std::abort();
    }
    for (const auto& handler : handlers) {
        (void)handler->getKeySequence();
        (void)handler->getMouseButtons();
    }
    std::ostringstream written;
    if (!serialize::to_json(config, written, error)) {
        std::abort();
    }
    ShortcutsConfig again;
    if (!serialize::from_json(written.str(), again, error) || !sameRecords(config, again)) {
        std::abort();
    }
    return 0;
}
