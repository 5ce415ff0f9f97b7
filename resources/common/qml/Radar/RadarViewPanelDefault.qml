import QtQuick 2.15
import vlm.settings 1.3

// The panel of the demonstration, RTE, Asterix 240 and RIB6 radars.
RadarViewPanel {
    id: panel
    objectName: "radarPanelDefault"

    handlerTypes: [RadarSettings.HandlerDemo, RadarSettings.HandlerRTE, RadarSettings.HandlerAsterix240,
                   RadarSettings.HandlerRib6]
    keys: [RadarSettings.RangeNm, RadarSettings.RangeUpEnabled, RadarSettings.RangeDownEnabled,
           RadarSettings.FilterGain, RadarSettings.FilterAutoSea, RadarSettings.FilterSea, RadarSettings.FilterRain,
           RadarSettings.SW_FilterIR_id, RadarSettings.ColorOpacity, RadarSettings.ColorBrightness,
           RadarSettings.ColorContrast, RadarSettings.OverlayUpdateFrequencyHz]

    // The master switch exists in every panel and is never shown.
    RadarSettingCheck { panel: panel; key: RadarSettings.HW_Master; label: qsTr("Master"); visible: false }
    RadarRangeControl { panel: panel }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterGain; label: qsTr("Gain") }
    RadarSettingCheck { panel: panel; key: RadarSettings.FilterAutoSea; label: qsTr("Auto") }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterSea; label: qsTr("Sea") }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterRain; label: qsTr("Rain") }
    RadarSettingCombo {
        panel: panel
        key: RadarSettings.SW_FilterIR_id
        label: qsTr("IR")
        choices: panel.model ? (panel.model.getConfigs(RadarSettings.SW_FilterIR_list) || []) : []
    }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorOpacity; label: qsTr("Transparency") }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorBrightness; label: qsTr("Brightness") }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorContrast; label: qsTr("Contrast") }
    RadarSettingSlider {
        panel: panel
        key: RadarSettings.OverlayUpdateFrequencyHz
        label: qsTr("Frequency,Hz")
        from: 0.5
        to: 30
        stepSize: 0.5
        decimals: 1
    }
}
