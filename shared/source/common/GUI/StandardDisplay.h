#pragma once

#include <QString>

namespace velmora::ecs::settings {
class Settings;
}

namespace velmora::ecs::gui {

class GuiBase;

// The one-touch standard display: a fixed, known set of chart and target display settings,
// and the way back to the user's own. The standard values are shown as overlays of the
// settings objects, so they reach every listener and the scenes but never the settings
// files: a save while the standard display is on writes the user's values, and switching it
// off brings back exactly the values it replaced. GUI thread only.
class StandardDisplay {
public:
    // The preset the standard set begins with.
    static inline const QString kStandardPreset = QStringLiteral("Standard");
    // The alert id of the lost-target alerts, which the standard display clears.
    static constexpr int kLostTargetAlertId = 3052;

    // `gui` may be null: then the window's viewing state is not touched.
    StandardDisplay(settings::Settings* settings, GuiBase* gui);

    // Before switching on: keeps the display preset in use as the one to return to. When the
    // standard display is on already, the preset kept at the first switch stays. False
    // without chart settings.
    bool rememberPreviousPreset();
    // Shows the standard set; false, with nothing changed, when a settings object is missing.
    bool activate();
    // Shows the user's values again and loads the kept preset; false when that cannot be
    // loaded (the user's values are back all the same).
    bool deactivate();

private:
    void removeLostTargetAlerts();

    settings::Settings* m_settings;
    GuiBase* m_gui;
};

} // namespace velmora::ecs::gui
