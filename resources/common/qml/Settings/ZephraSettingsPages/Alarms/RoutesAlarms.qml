import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The route alarms: how far ahead the cross-track check looks and how early the wheel-over
// alert comes. The voyage monitoring follows a change from its next poll.
Column {
    id: page

    objectName: "routesAlarms"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    property bool loading: false

    function read() {
        if (!ecs)
            return
        loading = true
        xtdBox.value = Number(ecs.getSetting(EcsSettings.ROUTE_ALERT_TIME_DEVIATION_ERROR))
        turnBox.value = Number(ecs.getSetting(EcsSettings.ROUTE_ALERT_TIME_TO_TURN))
        loading = false
    }
    function write(key, value) {
        if (!loading && ecs)
            ecs.setSetting(key, value, true)
    }

    spacing: 10 * sf
    padding: 10 * sf
    Component.onCompleted: read()

    Connections {
        target: page.ecs
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            if (setting === EcsSettings.ROUTE_ALERT_TIME_DEVIATION_ERROR || setting === EcsSettings.ROUTE_ALERT_TIME_TO_TURN)
                page.read()
        }
    }

    Row {
        spacing: 12 * page.sf
        Label {
            width: 200 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Time to XTD")
        }
        SpinBox {
            id: xtdBox
            objectName: "timeToXtd"
            from: 1
            to: 60
            editable: true
            onValueModified: page.write(EcsSettings.ROUTE_ALERT_TIME_DEVIATION_ERROR, value)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("min")
        }
    }
    Row {
        spacing: 12 * page.sf
        Label {
            width: 200 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Time to turn")
        }
        SpinBox {
            id: turnBox
            objectName: "timeToTurn"
            from: 10
            to: 1800
            editable: true
            onValueModified: page.write(EcsSettings.ROUTE_ALERT_TIME_TO_TURN, value)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("sec")
        }
    }
}
