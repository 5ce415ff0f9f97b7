import QtQuick 2.15
import vlm.settings 1.3

// The panel of the RPU radars. Filters only while this console is the radar's master.
RadarViewPanel {
    id: panel
    objectName: "radarPanelRPU"

    readonly property bool autoGain: value(RadarSettings.FilterAutoGain) === true
    readonly property bool autoSea: value(RadarSettings.FilterAutoSea) === true

    handlerTypes: [RadarSettings.HandlerRPU1_3]
    keys: [RadarSettings.RangeNm, RadarSettings.RangeUpEnabled, RadarSettings.RangeDownEnabled,
           RadarSettings.FilterAutoGain, RadarSettings.FilterAutoSea, RadarSettings.FilterGain,
           RadarSettings.FilterSea, RadarSettings.FilterRain, RadarSettings.ColorOpacity,
           RadarSettings.ColorBrightness, RadarSettings.ColorContrast]
    enabled: isCurrent && !rejected

    Connections {
        target: panel.model
        ignoreUnknownSignals: true
        function onCurrentRadarIndexChanged(index) { panel.refresh() }
    }

    RadarSettingCheck { panel: panel; key: RadarSettings.HW_Master; label: qsTr("Master"); visible: false }
    RadarSettingCheck {
        panel: panel
        key: RadarSettings.FilterAutoGain
        label: qsTr("Auto")
        enabled: panel.master
        onToggled: {
            if (checked && !panel.autoSea)
                panel.send(RadarSettings.FilterAutoSea, true)
        }
    }
    RadarSettingCheck {
        panel: panel
        key: RadarSettings.FilterAutoSea
        label: qsTr("Auto")
        enabled: panel.master && !panel.autoGain
    }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterGain; label: qsTr("Gain"); enabled: panel.master && !panel.autoGain }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterSea; label: qsTr("Sea"); enabled: panel.master && !panel.autoSea }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterRain; label: qsTr("Rain"); enabled: panel.master }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorOpacity; label: qsTr("Transparency"); enabled: panel.master }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorBrightness; label: qsTr("Brightness"); visible: false }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorContrast; label: qsTr("Contrast"); visible: false }
    // Radar mode sets the range itself.
    RadarRangeControl { panel: panel; visible: !panel.radarModeOn; enabled: panel.isCurrent && panel.master }
}
