import QtQuick 2.15
import vlm.settings 1.3

// "Monitor": the radar's two diagnostic reports as the radar module last sent them.
RadarSection {
    id: section

    property var panel: null
    property bool showControl: true

    title: qsTr("Monitor")

    Connections {
        target: section.panel
        function onKeyUpdated(key, value) {
            if (!section.panel.model)
                return
            if (key === RadarSettings.VideoChannelDiagnosticReport)
                videoText.text = section.panel.model.getFullVideoInfo()
            else if (key === RadarSettings.ControlChannelDiagnosticReport && section.showControl)
                controlText.text = section.panel.model.getFullChannelDiagInfo()
        }
    }

    Text {
        text: qsTr("Video channel")
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
    Text {
        id: videoText
        objectName: "monitorVideo"
        width: parent.width
        text: qsTr("No data")
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: styles.textColor
        font.pixelSize: 12 * sdkView.sf
    }
    Text {
        visible: section.showControl
        text: qsTr("Control channel")
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
    Text {
        id: controlText
        objectName: "monitorControl"
        visible: section.showControl
        width: parent.width
        text: qsTr("No data")
        textFormat: Text.RichText
        wrapMode: Text.WordWrap
        color: styles.textColor
        font.pixelSize: 12 * sdkView.sf
    }
}
