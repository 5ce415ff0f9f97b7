import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The panel of the TALVO radars. The radar is controlled only from its master console, with
// the control channel up, while it is the current radar.
RadarViewPanel {
    id: panel
    objectName: "radarPanelTALVO"

    readonly property bool control: master && controlEstablished && isCurrent
    readonly property bool autoSea: value(RadarSettings.FilterAutoSea) === true

    handlerTypes: [RadarSettings.HandlerTALVO_TKR_1006, RadarSettings.HandlerTALVO_TKR_1007,
                   RadarSettings.HandlerTALVO_TKR_1009, RadarSettings.HandlerTALVO_TKR_4001,
                   RadarSettings.HandlerTALVO_TKR_3002, RadarSettings.HandlerTALVO_TKR_5002]
    keys: [RadarSettings.TALVO_transmit, RadarSettings.TALVO_Info_TuneIndicator, RadarSettings.RangeNm,
           RadarSettings.RangeUpEnabled, RadarSettings.RangeDownEnabled, RadarSettings.TALVO_pulse_list,
           RadarSettings.TALVO_pulse_id, RadarSettings.FilterGain, RadarSettings.FilterAutoSea,
           RadarSettings.FilterSea, RadarSettings.FilterRain, RadarSettings.TALVO_interference_rejection_id,
           RadarSettings.ColorOpacity, RadarSettings.ColorBrightness, RadarSettings.ColorContrast,
           RadarSettings.TALVO_noise_supression, RadarSettings.TALVO_echo_strength]
    enabled: isCurrent && !rejected

    RadarSettingCheck { panel: panel; key: RadarSettings.HW_Master; label: qsTr("Master"); visible: false }
    RadarSettingCheck { panel: panel; key: RadarSettings.TALVO_transmit; label: qsTr("Transmit"); enabled: panel.control }
    ProgressBar {
        objectName: "tuneIndicator"
        width: 280 * sdkView.sf
        from: 0
        to: 255
        value: panel.number(RadarSettings.TALVO_Info_TuneIndicator, 0)
    }
    RadarRangeControl { panel: panel; visible: !panel.radarModeOn; enabled: panel.control }
    RadarSettingCombo {
        panel: panel
        key: RadarSettings.TALVO_pulse_id
        label: qsTr("Pulse")
        choices: panel.value(RadarSettings.TALVO_pulse_list) || []
        enabled: panel.control
    }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterGain; label: qsTr("Gain"); enabled: panel.control }
    RadarSettingCheck { panel: panel; key: RadarSettings.FilterAutoSea; label: qsTr("Auto"); enabled: panel.control }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterSea; label: qsTr("Sea"); enabled: panel.control && !panel.autoSea }
    RadarSettingSlider { panel: panel; key: RadarSettings.FilterRain; label: qsTr("Rain"); enabled: panel.control }
    RadarSettingCombo {
        panel: panel
        key: RadarSettings.TALVO_interference_rejection_id
        label: qsTr("Interference \nsuppression")
        choices: panel.model ? (panel.model.getConfigs(RadarSettings.TALVO_interference_rejection_list) || []) : []
        enabled: panel.control
    }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorOpacity; label: qsTr("Transparency") }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorBrightness; label: qsTr("Brightness") }
    RadarSettingSlider { panel: panel; key: RadarSettings.ColorContrast; label: qsTr("Contrast") }
    RadarSettingSlider { panel: panel; key: RadarSettings.OverlayUpdateFrequencyHz; label: qsTr("Frequency,Hz"); visible: false }
    RadarSettingCheck { panel: panel; key: RadarSettings.TALVO_noise_supression; label: qsTr("Noise \nsupression"); enabled: panel.control }
    RadarSettingCheck { panel: panel; key: RadarSettings.TALVO_echo_strength; label: qsTr("Echo \nstrenght"); enabled: panel.control }
}
