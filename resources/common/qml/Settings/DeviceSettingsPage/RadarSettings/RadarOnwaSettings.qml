import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"

// The settings page of the TALVO radars (six handler types). The hardware controls work only
// while this console is the radar's master and its control channel is established; a
// rejected channel disables the whole page.
RadarSettingsFrame {
    id: page

    objectName: "radarOnwaSettings"

    readonly property var talvoTypes: [RadarSettings.HandlerTALVO_TKR_1006, RadarSettings.HandlerTALVO_TKR_1007,
        RadarSettings.HandlerTALVO_TKR_1009, RadarSettings.HandlerTALVO_TKR_4001,
        RadarSettings.HandlerTALVO_TKR_3002, RadarSettings.HandlerTALVO_TKR_5002]
    readonly property bool isTalvo: talvoTypes.indexOf(number(RadarSettings.RadarHandlerType, -1)) >= 0

    hardwareEnabled: isTalvo && value(RadarSettings.HW_Master) === true
                     && value(RadarSettings.HW_ControlEstablished) === true
    enabled: !(isTalvo && value(RadarSettings.CHANNEL_REJECTED) === true)

    onKeyUpdated: function(key, value) {
        if (!model)
            return
        if (key === RadarSettings.VideoChannelDiagnosticReport) {
            diagnostic.text = model.getRlsInfo()
            videoData.text = model.getChannelInfo_TALVO_Video()
        } else if (key === RadarSettings.ControlChannelDiagnosticReport) {
            controlChannel.text = model.getChannelInfo_TALVO_Control()
            status1.text = model.getChannelInfo_TALVO_Status()
            status2.text = model.getChannelInfo_TALVO_StatusBC()
        }
    }

    RadarSection {
        title: qsTr("Primary settings")
        expanded: true

        RadarSettingCheck { panel: page; key: RadarSettings.HW_Master; label: qsTr("Master") }
        RadarSettingCheck {
            panel: page; key: RadarSettings.TALVO_transmit; label: qsTr("Transmit")
            enabled: page.hardwareEnabled
        }
        ProgressBar {
            objectName: "tuneIndicator"
            width: 260 * sdkView.sf
            value: page.number(RadarSettings.TALVO_Info_TuneIndicator, 0) / 255
        }
        RadarRangeScale { panel: page; enabled: page.hardwareEnabled }
        RadarSettingCombo {
            panel: page; key: RadarSettings.TALVO_pulse_id; label: qsTr("Pulse")
            choices: page.value(RadarSettings.TALVO_pulse_list) || []
            enabled: page.hardwareEnabled
        }
        RadarSettingSlider { panel: page; key: RadarSettings.FilterGain; label: qsTr("Gain"); enabled: page.hardwareEnabled }
        RadarSettingCheck {
            id: seaAuto
            panel: page; key: RadarSettings.FilterAutoSea; label: qsTr("Auto"); enabled: page.hardwareEnabled
        }
        RadarSettingSlider {
            panel: page; key: RadarSettings.FilterSea; label: qsTr("Sea")
            enabled: page.hardwareEnabled && !seaAuto.checked
        }
        RadarSettingSlider { panel: page; key: RadarSettings.FilterRain; label: qsTr("Rain"); enabled: page.hardwareEnabled }
        RadarSettingCombo {
            panel: page; key: RadarSettings.TALVO_interference_rejection_id; label: qsTr("Interference \nsuppression")
            choices: page.list(RadarSettings.TALVO_interference_rejection_list)
        }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorOpacity; label: qsTr("Transparency") }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorBrightness; label: qsTr("Brightness") }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorContrast; label: qsTr("Contrast") }
        RadarSettingSlider {
            panel: page; key: RadarSettings.OverlayUpdateFrequencyHz; label: qsTr("Frequency,Hz")
            from: 0.5; to: 30; stepSize: 0.5; decimals: 1
        }
        RadarSettingCheck { panel: page; key: RadarSettings.TALVO_noise_supression; label: qsTr("Noise \nsupression") }
        RadarSettingCheck { panel: page; key: RadarSettings.TALVO_echo_strength; label: qsTr("Echo \nstrenght") }
    }
    RadarSection {
        title: qsTr("Additional settings")

        Button {
            text: qsTr("Reset settings")
            onClicked: {
                page.send(RadarSettings.TALVO_reset, true)
                page.send(RadarSettings.SettingsReset, true)
            }
        }
        RadarSettingCheck { panel: page; key: RadarSettings.TALVO_zoom_mode; label: qsTr("Zoom") }
        RadarSettingSlider {
            panel: page; key: RadarSettings.TALVO_mainbang_supression; label: qsTr("MainBang")
            from: 0; to: 255; enabled: page.hardwareEnabled
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.TALVO_adc_voltage_id; label: qsTr("ADC")
            choices: page.list(RadarSettings.TALVO_adc_voltage_list)
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.TALVO_stc_level_id; label: qsTr("STC")
            choices: page.list(RadarSettings.TALVO_stc_level_list)
        }
        Row {
            spacing: 6 * sdkView.sf
            RadarSettingCheck { id: autoTune; panel: page; key: RadarSettings.TALVO_autotune_on; label: qsTr("Auto tune") }
            RadarSettingCombo {
                panel: page; key: RadarSettings.TALVO_autotune_mode_id; label: ""
                choices: [qsTr("fast"), qsTr("full")]
                enabled: autoTune.checked
            }
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.TALVO_manual_tune; label: qsTr("Manual\ntune")
            from: 5; to: 30; stepSize: 0.01; coarseStep: 0.1; decimals: 2
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.TALVO_Range_OffCenterFactor; label: qsTr("Scale factor \n(off-centring)")
            from: 1.5; to: 1.75; stepSize: 0.001; coarseStep: 0.01; decimals: 3
        }
        RadarReportLabel { id: diagnostic; title: qsTr("\n\nDiagnostic") }
    }
    RadarAlignmentSection { panel: page; blankSectors: 1 }
    RadarSection {
        title: qsTr("Network settings")

        RadarTextSetting { panel: page; key: RadarSettings.TALVO_Connect_MAC; label: qsTr("MAC") }
        RadarTextSetting { panel: page; key: RadarSettings.TALVO_Connect_Control_IP; label: qsTr("IP") }
        RadarTextSetting { panel: page; key: RadarSettings.TALVO_Connect_Master_IP; label: qsTr("Master") }
        RadarTextSetting { panel: page; key: RadarSettings.TALVO_Connect_Gateway_IP; label: qsTr("Gate") }
        RadarTextSetting { panel: page; key: RadarSettings.TALVO_Connect_Mask_IP; label: qsTr("Mask") }
        Row {
            spacing: 8 * sdkView.sf
            Button {
                text: qsTr("Apply\nSave in radar")
                enabled: page.hardwareEnabled
                onClicked: page.command(RadarSettings.TALVO_Connect_ApplyConfig)
            }
            Button {
                text: qsTr("Reconnect")
                onClicked: page.command(RadarSettings.Device_Reconnect)
            }
        }
        RadarReportLabel { id: videoData; title: qsTr("Video data") }
        RadarReportLabel { id: controlChannel; title: qsTr("Control channel") }
        RadarReportLabel { id: status1; title: qsTr("Status") }
        RadarReportLabel { id: status2; title: qsTr("Status 2") }
    }
    RadarMonitorSection { panel: page }
    RadarArpaSection { panel: page }
}
