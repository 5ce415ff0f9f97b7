#pragma once

#include <functional>

namespace velmora::ecs {

namespace gui {
class GuiBase;
}
namespace settings {
class Settings;
}

// The GUI root and the settings root as the chart window, the scene lookups and the chart
// settings reach them: through App, unless a test has put its own in place. GUI thread only.
class SceneServices {
public:
    static gui::GuiBase* gui();
    static settings::Settings* settings();

    // Test seam: the roots to use instead of App's; empty functions restore App's.
    static void replace(std::function<gui::GuiBase*()> gui, std::function<settings::Settings*()> settings);
    static void restore();
};

} // namespace velmora::ecs
