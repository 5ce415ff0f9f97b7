import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The settings page of a radar that sends Asterix 240 video.
RadarSettingsFrame {
    id: page

    objectName: "radarSettingsAsterix240"
    masterVisible: false

    RadarPrimarySection { panel: page }
    RadarAlignmentSection { panel: page }
    RadarSection {
        title: qsTr("Network settings")
        RadarNumberBox {
            panel: page
            key: RadarSettings.Connect_Video_Port
            label: qsTr("Video Port No")
            from: 0
            to: 65535
            coarseStep: 10
        }
        Button {
            text: qsTr("Reconnect")
            onClicked: page.command(RadarSettings.Device_Reconnect)
        }
    }
    RadarMonitorSection { panel: page; showControl: false }
    RadarArpaSection { panel: page }
}
