import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"
import "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings"

// The video signal of the RIB-6: polarity, prescaler, reference, offsets and the IR filter.
Rib6Page {
    id: page

    objectName: "rib6Adc"

    RadarSection {
        title: qsTr("Video signal")
        enabled: page.value(RadarSettings.HW_Master) === true

        RadarIndexCombo {
            panel: page; key: RadarSettings.RIB6_VideoPolarity; label: qsTr("Video Polarity")
            choices: [qsTr("Invert"), qsTr("Normal")]
        }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_VideoPrescaler; label: qsTr("Video Prescaler"); from: 0; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_VideoADCref; label: qsTr("Video ADC ref"); from: 0; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_VideoOffset; label: qsTr("Video Offset"); from: -255; to: 255 }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_BearingOffset; label: qsTr("Bearing Offset"); from: -4096; to: 4096 }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_DistanceOffset; label: qsTr("Distance Offset"); from: -4096; to: 4096 }
        // The IR key of the RIB-6 group.
        RadarSettingCheck { panel: page; key: RadarSettings.RIB6_IR; label: qsTr("Synchromech") }
    }
}
