import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The echo sounder's depth alarms: the minimal under-keel clearance, the approach to it with its
// margin, and the control depth with the depth of its line in the chosen reference.
Column {
    id: page

    objectName: "depthAlarms"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var echoSettings: (typeof Settings !== "undefined" && Settings) ? Settings.Echo : null
    readonly property var model: typeof EchoSounderDiagramModel !== "undefined" ? EchoSounderDiagramModel : null
    property bool loading: false

    function value(key) {
        return echoSettings ? echoSettings.getSetting(key) : undefined
    }
    function write(key, v) {
        if (!loading && echoSettings)
            echoSettings.setSetting(key, v)
    }
    function read() {
        loading = true
        clearanceSwitch.checked = value(EchoSettings.ALARMS_DEPTH_CLEARENCE) === true
        approachSwitch.checked = value(EchoSettings.ALARMS_DEPTH_CLEARENCE_APPROACH) === true
        approachBox.value = Math.round(Number(value(EchoSettings.ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH) || 0) * 10)
        controlSwitch.checked = value(EchoSettings.ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH) === true
        controlBox.value = Math.round(Number(value(EchoSettings.ALARMS_DEPTH_CONTROL_DEPTH) || 0) * 10)
        loading = false
    }

    spacing: 10 * sf
    Component.onCompleted: read()

    Connections {
        target: page.echoSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            page.read()
        }
    }

    Text {
        text: qsTr("Depth alarms")
        font.pixelSize: 16 * page.sf
        font.bold: true
    }
    Switch {
        id: clearanceSwitch
        objectName: "alarmClearance"
        text: qsTr("Minimal under keel clearance")
        onToggled: page.write(EchoSettings.ALARMS_DEPTH_CLEARENCE, checked)
    }
    Row {
        spacing: 12 * page.sf
        Switch {
            id: approachSwitch
            objectName: "alarmApproach"
            width: 260 * page.sf
            text: qsTr("Insufficient UKC, margin, m")
            onToggled: page.write(EchoSettings.ALARMS_DEPTH_CLEARENCE_APPROACH, checked)
        }
        // Tenths of a metre: 0 to 50 m.
        SpinBox {
            id: approachBox
            objectName: "alarmApproachDepth"
            enabled: approachSwitch.checked
            from: 0
            to: 500
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: page.write(EchoSettings.ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH, value / 10)
        }
    }
    Row {
        spacing: 12 * page.sf
        Switch {
            id: controlSwitch
            objectName: "alarmControl"
            width: 260 * page.sf
            text: qsTr("Control depth, m")
            onToggled: page.write(EchoSettings.ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, checked)
        }
        // Tenths of a metre: 0 to 200 m.
        SpinBox {
            id: controlBox
            objectName: "alarmControlDepth"
            from: 0
            to: 2000
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: page.write(EchoSettings.ALARMS_DEPTH_CONTROL_DEPTH, value / 10)
        }
    }
    Text {
        objectName: "alarmControlLine"
        text: qsTr("Control line:") + " "
              + (page.model && !isNaN(page.model.controlLineDepth) ? page.model.controlLineDepth.toFixed(1) + " " + qsTr("m")
                                                                   : qsTr("N/D"))
        font.pixelSize: 13 * page.sf
    }
}
