#pragma once

#include <functional>

namespace velmora::ecs {

namespace gui {
class GuiBase;
}
class IChartScenesClient;
class IScreenMessagesClient;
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
    // The GUI root's chart scenes and on-screen messages, for the code outside the GUI.
    static IChartScenesClient* scenes();
    static IScreenMessagesClient* messages();
    static settings::Settings* settings();
    static vessel::OwnShip* ownShip();

    // Test seam: the roots to use instead of App's. `guiRoot` returns the GUI root to use (of a
    // class derived from gui::GuiBase) or null.
    template <class GuiRoot>
    static void replace(GuiRoot guiRoot, std::function<settings::Settings*()> settings)
    {
        replaceRoots(std::function<gui::GuiBase*()>(guiRoot), std::function<IChartScenesClient*()>(guiRoot),
                     std::function<IScreenMessagesClient*()>(guiRoot), std::move(settings));
    }
    // Test seam: the own ship to use instead of App's; an empty function restores App's.
    static void replaceOwnShip(std::function<vessel::OwnShip*()> ownShip);
    // Restores App's roots and own ship.
    static void restore();

private:
    // Empty functions restore App's.
    static void replaceRoots(std::function<gui::GuiBase*()> gui, std::function<IChartScenesClient*()> scenes,
                             std::function<IScreenMessagesClient*()> messages,
                             std::function<settings::Settings*()> settings);
};

} // namespace velmora::ecs
