import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import HelpMethods 1.0
import "qrc:/common/qml/Radar"

// The settings page of a radar behind the RPU 1.3 processor. "Master" decides whether the
// hardware controls work; the register sections follow whether the edited radar is mastered
// by this console.
RadarSettingsFrame {
    id: page

    objectName: "radarRpuSettings"
    masterVisible: false
    hardwareEnabled: value(RadarSettings.HW_Master) === true
    oscFirstLabel: qsTr("Video channel")
    oscSecondLabel: qsTr("RPU")
    oscRpuHardware: true

    readonly property bool editableMaster: model ? model.isEditableRadarMaster === true : false

    onKeyUpdated: function(key, value) {
        if (!model)
            return
        if (key === RadarSettings.VideoChannelDiagnosticReport) {
            videoData.text = model.getVideoInfo()
            oscData.text = model.getOscInfo()
            diagnostics.text = model.getRlsInfo()
        } else if (key === RadarSettings.ControlChannelDiagnosticReport) {
            controlData.text = model.getChannelInfo()
        }
    }

    HelpMethods { id: units }

    RadarSection {
        title: qsTr("Primary settings")
        expanded: true

        Row {
            visible: false
            RadarSettingCheck { panel: page; key: RadarSettings.HW_Master; label: qsTr("Master") }
            RadarSettingCheck {
                panel: page; key: RadarSettings.RPU_ApplyDeviceRegistersAsSettingsByMasterOn_Flag
                label: qsTr("Accept RPU settings")
            }
            RadarSettingCheck {
                panel: page; key: RadarSettings.RPU_SaveDeviceRegistersByMasterOff_Flag
                label: qsTr("Record settings in RPU")
            }
        }
        Row {
            spacing: 6 * sdkView.sf
            CheckBox {
                id: gainAuto
                objectName: "rpuGainAuto"
                text: qsTr("Auto")
                enabled: page.hardwareEnabled
                checked: page.value(RadarSettings.FilterAutoGain) === true
                onToggled: {
                    page.send(RadarSettings.FilterAutoGain, checked)
                    // Automatic gain needs automatic sea clutter.
                    if (checked && !seaAuto.checked) {
                        page.send(RadarSettings.FilterAutoSea, true)
                        seaAuto.checked = true
                    }
                }
            }
            RadarSettingSlider {
                panel: page; key: RadarSettings.FilterGain; label: qsTr("Gain")
                enabled: page.hardwareEnabled && !gainAuto.checked
            }
        }
        Row {
            spacing: 6 * sdkView.sf
            CheckBox {
                id: seaAuto
                objectName: "rpuSeaAuto"
                text: qsTr("Auto")
                enabled: page.hardwareEnabled && !gainAuto.checked
                checked: page.value(RadarSettings.FilterAutoSea) === true
                onToggled: page.send(RadarSettings.FilterAutoSea, checked)
            }
            RadarSettingSlider {
                panel: page; key: RadarSettings.FilterSea; label: qsTr("Sea")
                enabled: page.hardwareEnabled && !seaAuto.checked
            }
        }
        RadarSettingSlider {
            panel: page; key: RadarSettings.OverlayUpdateFrequencyHz; label: qsTr("Frequency,Hz")
            from: 0.5; to: 30; stepSize: 0.5; decimals: 1
        }
        RadarSettingSlider { panel: page; key: RadarSettings.FilterRain; label: qsTr("Rain"); enabled: page.hardwareEnabled }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorBrightness; label: qsTr("Brightness") }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorContrast; label: qsTr("Contrast") }
        RadarSettingSlider { panel: page; key: RadarSettings.ColorOpacity; label: qsTr("Transparency") }
        RadarNumberBox {
            panel: page
            key: RadarSettings.RPU_RAM_StcDistNm
            label: qsTr("STC: ") + qsTr("Distance") + " " + units.unitDistanceLabel
            from: units.checkDistanceRead(0.1)
            to: units.checkDistanceRead(10)
            decimals: units.unitDistance ? 2 : 1
            stepSize: units.unitDistance ? 0.01 : 0.1
            toShown: function(nm) { return units.checkDistanceRead(nm) }
            toStored: function(shown) { return units.checkDistanceWrite(shown) }
            enabled: page.hardwareEnabled
        }
        RadarSettingSlider {
            panel: page; key: RadarSettings.RPU_RAM_StcForce; label: qsTr("Toughness")
            from: 0.5; to: 10; stepSize: 0.1; decimals: 1; enabled: page.hardwareEnabled
        }
        RadarRangeScale { panel: page; enabled: page.hardwareEnabled }
        Text {
            text: qsTr("Blank sectors")
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
            font.bold: true
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.BlankSectorStart; label: qsTr("1: Start")
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.BlankSectorWidth; label: qsTr("1: Width")
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.BlankSectorStart2; label: qsTr("2: Start")
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.BlankSectorWidth2; label: qsTr("2: Width")
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
    }
    RadarSection {
        title: qsTr("Filtering")
        enabled: page.editableMaster

        RadarSettingCheck { panel: page; key: RadarSettings.RPU_REG1C_noise_filter_on; label: qsTr("Noise interference") }
        RadarSettingSlider {
            panel: page; key: RadarSettings.RPU_REG1C_async_clutter; label: qsTr("Asynchronous interference")
            from: 1; to: 255
        }
        Text {
            text: qsTr("Configuring Automatic Sea Suppression Filters")
            color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_nearzone_aperture_id
            label: qsTr("Length of Average Evaluation Window\nsignal level in the near zone")
            choices: page.list(RadarSettings.RPU_REG28_AutoThreshold_nearzone_aperture_list)
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG1C_farzone_aperture_id
            label: qsTr("Length of Average Evaluation Window\nsignal level in the far zone")
            choices: page.list(RadarSettings.RPU_REG1C_farzone_aperture_list)
        }
        RadarSettingCheck { panel: page; key: RadarSettings.RPU_REG1C_auto_azimutal_smoothing_mean_on; label: qsTr("Azimuth smoothing") }
        RadarSettingCheck { panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_search_nearzone; label: qsTr("Near Area Auto Search") }
        RadarSettingCheck { panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_blacklevel_compensation_on; label: qsTr("Level compensation") }
        RadarSettingCheck {
            panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_nearzone_signal_limit_on
            label: qsTr("Signal limitation in\nnear zone (\"River\" mode)")
        }
        Text {
            text: qsTr("Setting Auto Gain Filters")
            color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG14_aperture_id; label: qsTr("Interference averaging window length")
            choices: page.list(RadarSettings.RPU_REG14_aperture_list)
        }
        RadarNumberBox {
            panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_koef_noise_estimation
            label: qsTr("Interference Estimation Factor"); from: 0; to: 255
        }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG14_clutter_estimation_polarity_pos; label: qsTr("Polarity")
            choices: ["-", "+"]; asFlag: true
        }
        RadarSettingCheck { panel: page; key: RadarSettings.RPU_REG1C_auto_azimutal_smoothing_noise_on; label: qsTr("Azimuth smoothing") }
        RadarSettingCheck {
            panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_nearzone_thresholds_limit_on
            label: qsTr("Limit the threshold level in\nnear zone")
        }
        RadarSettingCheck {
            panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_farzone_thresholds_limit_on
            label: qsTr("Limit the threshold level in\nfar zone")
        }
        Text {
            text: qsTr("Limits")
            color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true
        }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_delta_hi_min; label: qsTr("Upper limit"); from: 1; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_REG28_AutoThreshold_delta_mid_min; label: qsTr("Average threshold"); from: 0; to: 254 }
    }
    RadarAlignmentSection { panel: page; blankSectors: 0; adjustmentsEnabled: page.editableMaster }
    RadarSection {
        title: qsTr("Network settings")

        RadarTextSetting { panel: page; key: RadarSettings.RPU_Connect_Control_IP; label: qsTr("Unit address") }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_Connect_Control_Port; label: qsTr("Control Port No"); from: 0; to: 65535 }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_Connect_DataDest_Port; label: qsTr("Video Port No"); from: 0; to: 65535 }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_Connect_OscilDest_Port; label: qsTr("Oscillogram port"); from: 0; to: 65535 }
        Button {
            text: qsTr("Reconnect")
            onClicked: page.command(RadarSettings.Device_Reconnect)
        }
        RadarReportLabel { id: videoData; title: qsTr("Video data") }
        RadarReportLabel { id: oscData; title: qsTr("Oscillogram") }
        RadarReportLabel { id: controlData; title: qsTr("Control channel") }
    }
    RadarSection {
        title: qsTr("Radar signal settings")
        enabled: page.editableMaster

        Text { text: qsTr("Video"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG04_signal_id; label: qsTr("Signal source")
            choices: page.list(RadarSettings.RPU_REG04_signal_list)
        }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG04_video_polarity_negative; label: qsTr("Polarity")
            choices: ["+", "-"]; asFlag: true
        }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG04_video_50_75_Om; label: qsTr("Input resistance")
            choices: [qsTr("510 Om"), qsTr("50/75 Om")]; asFlag: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG04_video_attenuator_id; label: qsTr("Attenuator")
            choices: page.list(RadarSettings.RPU_REG04_video_attenuator_list)
        }
        Text { text: qsTr("Bearing pulse"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG14_bearing_polarity_neg; label: qsTr("Polarity")
            choices: ["+", "-"]; asFlag: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG14_bearing_filter_id; label: qsTr("Filtering options")
            choices: page.list(RadarSettings.RPU_REG14_bearing_filter_list)
        }
        RadarBearingMarks { panel: page }
        Text { text: qsTr("Trigger"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG14_trigger_polarity_neg; label: qsTr("Polarity")
            choices: ["+", "-"]; asFlag: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG14_trigger_filter_id; label: qsTr("Filtering options")
            choices: page.list(RadarSettings.RPU_REG14_trigger_filter_list)
        }
        Text { text: qsTr("Heading pulse"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG14_heading_polarity_neg; label: qsTr("Polarity")
            choices: ["+", "-"]; asFlag: true
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG14_heading_filter_id; label: qsTr("Filtering options")
            choices: page.list(RadarSettings.RPU_REG14_heading_filter_list)
        }
        Text { text: qsTr("Settings video"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_Video_SectorsNum_id; label: qsTr("Video Buffer Size")
            choices: page.list(RadarSettings.RPU_Video_SectorsNum_list); enabled: false
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_Video_SectorLen_id; label: qsTr("Length constraints\nrulers")
            choices: page.list(RadarSettings.RPU_Video_SectorLen_list); enabled: false
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG04_bearings_divider_id; label: qsTr("Frequency division coefficient\nimpulses")
            choices: page.list(RadarSettings.RPU_REG04_bearings_divider_list); enabled: !autoThinning.checked
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG14_bits_mode_id; label: qsTr("Video bits")
            choices: page.list(RadarSettings.RPU_REG14_bits_mode_list)
        }
        RadarSettingCheck { id: autoThinning; panel: page; key: RadarSettings.RPU_AutoTriggerDecimation; label: qsTr("Auto thinning") }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG1C_trigger_decimation_id; label: qsTr("Decimation mode")
            choices: page.list(RadarSettings.RPU_REG1C_trigger_decimation_list); enabled: !autoThinning.checked
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG04_timer_decimation_id; label: qsTr("Thinning by Timer")
            choices: page.list(RadarSettings.RPU_REG04_timer_decimation_list); enabled: !autoThinning.checked
        }
        RadarIndexCombo {
            panel: page; key: RadarSettings.RPU_REG04_dup_bearings_mode; label: qsTr("Pulse doubling RB")
            choices: [qsTr("without doubling"), qsTr("with doubling")]; enabled: !autoThinning.checked
        }
        Text {
            text: qsTr("Accumulation. Pulse length indication")
            color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true
        }
        Repeater {
            model: [
                { text: qsTr("Short"), prf: RadarSettings.RPU_PulseMap_SP_TriggerPRF, pulse: RadarSettings.RPU_PulseMap_SP_Pulse_id },
                { text: qsTr("Middle"), prf: RadarSettings.RPU_PulseMap_MP_TriggerPRF, pulse: RadarSettings.RPU_PulseMap_MP_Pulse_id },
                { text: qsTr("Long"), prf: RadarSettings.RPU_PulseMap_LP_TriggerPRF, pulse: RadarSettings.RPU_PulseMap_LP_Pulse_id }
            ]
            delegate: Row {
                spacing: 6 * sdkView.sf
                RadarNumberBox {
                    panel: page; key: modelData.prf; label: modelData.text + ", " + qsTr("Hz")
                    from: 600; to: 3000; stepSize: 10; coarseStep: 100
                }
                RadarSettingCombo {
                    panel: page; key: modelData.pulse; label: ""
                    choices: page.list(RadarSettings.RPU_REG14_pulse_average_list)
                }
            }
        }
        RadarReportLabel { id: diagnostics; title: qsTr("\n\nDiagnostics") }
    }
    RadarSection {
        title: qsTr("Composite signal")
        enabled: page.editableMaster

        RadarSettingCheck {
            panel: page; key: RadarSettings.RPU_REG00_Composite_osc_full_composite_signal
            label: qsTr("Viewing the input composite signal")
        }
        RadarSettingCombo {
            panel: page; key: RadarSettings.RPU_REG00_Composite_decoder_mode_id; label: qsTr("Encoding type")
            choices: page.list(RadarSettings.RPU_REG00_Composite_decoder_mode_list)
        }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_REG00_Composite_trigger_decode_threshold; label: qsTr("Trigger threshold"); from: 0; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_REG00_Composite_bearing_decode_threshold; label: qsTr("Bearing threshold"); from: 0; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RPU_REG00_Composite_atlas_dataheader_threshold; label: qsTr("Atlas header threshold"); from: 0; to: 255 }
    }
    RadarArpaSection { panel: page }
    RadarMonitorSection { panel: page }
}
