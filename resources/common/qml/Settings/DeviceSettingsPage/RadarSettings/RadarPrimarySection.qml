import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"

// "Primary settings" of the Demo, RTE and Asterix240 pages.
RadarSection {
    id: section

    property var panel: null

    title: qsTr("Primary settings")
    expanded: true

    RadarSettingCheck {
        panel: section.panel
        key: RadarSettings.HW_Master
        label: qsTr("Master")
        visible: section.panel.masterVisible
    }
    RadarRangeScale {
        panel: section.panel
        enabled: section.panel.hardwareEnabled
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.FilterGain
        label: qsTr("Gain")
        enabled: section.panel.hardwareEnabled
    }
    RadarSettingCheck {
        id: seaAuto
        panel: section.panel
        key: RadarSettings.FilterAutoSea
        label: qsTr("Auto")
        enabled: section.panel.hardwareEnabled
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.FilterSea
        label: qsTr("Sea")
        enabled: section.panel.hardwareEnabled && !seaAuto.checked
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.FilterRain
        label: qsTr("Rain")
        enabled: section.panel.hardwareEnabled
    }
    RadarSettingCombo {
        panel: section.panel
        key: RadarSettings.SW_FilterIR_id
        label: qsTr("IR")
        choices: section.panel.list(RadarSettings.SW_FilterIR_list)
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.ColorOpacity
        label: qsTr("Transparency")
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.ColorBrightness
        label: qsTr("Brightness")
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.ColorContrast
        label: qsTr("Contrast")
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.OverlayUpdateFrequencyHz
        label: qsTr("Frequency,Hz")
        from: 0.5
        to: 30
        stepSize: 0.5
        decimals: 1
    }
    RadarSettingSlider {
        panel: section.panel
        key: RadarSettings.SW_FilterMainBang
        label: qsTr("Dead zone,m")
        from: 0.5
        to: 30
        stepSize: 0.5
        decimals: 1
    }
}
