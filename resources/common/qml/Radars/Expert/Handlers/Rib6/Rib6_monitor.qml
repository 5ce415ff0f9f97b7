import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings"

// The RIB-6's two channel reports as plain text.
Rib6Page {
    id: page

    objectName: "rib6Monitor"

    onKeyUpdated: function(key, value) {
        if (!model)
            return
        if (key === RadarSettings.VideoChannelDiagnosticReport)
            video.text = model.getFullVideoInfo()
        else if (key === RadarSettings.ControlChannelDiagnosticReport)
            control.text = model.getFullChannelDiagInfo()
    }

    RadarSection {
        title: qsTr("Monitor")
        RadarReportLabel { id: video; title: qsTr("Video channel") }
        RadarReportLabel { id: control; title: qsTr("Control channel") }
    }
}
