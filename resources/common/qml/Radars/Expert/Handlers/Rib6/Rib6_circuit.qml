import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"
import "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings"

// The synchronisation signals of the RIB-6: edge and threshold of trigger, heading and
// bearing, the bearing marks per revolution and the simulation.
Rib6Page {
    id: page

    objectName: "rib6Circuit"

    RadarSection {
        title: qsTr("Synchronization signals")
        enabled: page.value(RadarSettings.HW_Master) === true

        RadarIndexCombo { panel: page; key: RadarSettings.RIB6_TriggerEdge; label: qsTr("Trigger"); choices: [qsTr("front"), qsTr("back")] }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_TriggerThrs; label: qsTr("Threshold"); from: 0; to: 255 }
        RadarIndexCombo { panel: page; key: RadarSettings.RIB6_HeadingEdge; label: qsTr("Heading"); choices: [qsTr("front"), qsTr("back")] }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_HeadingThrs; label: qsTr("Threshold"); from: 0; to: 255 }
        RadarIndexCombo { panel: page; key: RadarSettings.RIB6_BearingEdge; label: qsTr("Bearing"); choices: [qsTr("front"), qsTr("back")] }
        RadarNumberBox { panel: page; key: RadarSettings.RIB6_BearingThrs; label: qsTr("Threshold"); from: 0; to: 255 }
        RadarBearingMarks { panel: page }
        RadarSettingCheck { panel: page; key: RadarSettings.RIB6_Simulation; label: qsTr("Simulation") }
    }
}
