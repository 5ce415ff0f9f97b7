import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"

// The settings page of the demonstration radar.
RadarSettingsFrame {
    id: page

    objectName: "radarSettingsDemo"

    RadarPrimarySection { panel: page }
    RadarSection {
        title: qsTr("Demo")
        RadarSettingCombo {
            panel: page
            key: RadarSettings.RadarVideoTest_id
            label: "Демо сцена"
            choices: page.list(RadarSettings.RadarVideoTest_list)
        }
    }
    RadarAlignmentSection { panel: page }
    RadarMonitorSection { panel: page }
    RadarArpaSection { panel: page }
}
