#pragma once

#include <functional>

namespace velmora::ecs {

namespace gui {
class GuiBase;
}
namespace settings {
class Settings;
}
namespace vessel {
class OwnShip;
}

// The GUI root, the settings root and the own ship as the chart window, the scene lookups and the chart
// settings reach them: through App, unless a test has put its own in place. GUI thread only.
class SceneServices {
public:
    static gui::GuiBase* gui();
    static settings::Settings* settings();
    static vessel::OwnShip* ownShip();

    // Test seam: the roots to use instead of App's; empty functions restore App's.
    static void replace(std::function<gui::GuiBase*()> gui, std::function<settings::Settings*()> settings);
    // Test seam: the own ship to use instead of App's; an empty function restores App's.
    static void replaceOwnShip(std::function<vessel::OwnShip*()> ownShip);
    // Restores App's roots and own ship.
    static void restore();
};

} // namespace velmora::ecs
