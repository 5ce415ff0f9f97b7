import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// One radar of the list: its name and handler, the switch that makes it the current radar,
// delete (not the current one) and edit (the current one only). A rejected radar is greyed.
Rectangle {
    id: row

    property int radarId: -1
    property string name: ""
    property var listPage: null
    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property bool isCurrent: model !== null && model.currentRadarIndex === radarId
    readonly property bool privileges: listPage !== null && listPage.privileges
    property bool rejected: false

    function readRejected() {
        rejected = model !== null && model.getSetting(radarId, RadarSettings.CHANNEL_REJECTED) === true
    }
    function edit() {
        if (model && isCurrent && privileges)
            model.editRadar(radarId)
    }

    objectName: "radarRow_" + radarId
    height: 56 * sdkView.sf
    radius: 4 * sdkView.sf
    enabled: !rejected
    opacity: rejected ? 0.4 : 1.0
    color: rejected ? styles.textDisabled : styles.buttonBackground
    border.color: isCurrent ? styles.textColor : styles.buttonBorder

    Component.onCompleted: readRejected()

    Connections {
        target: row.model
        ignoreUnknownSignals: true
        function onRadarsListChanged() { row.readRejected() }
    }

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: row.edit()
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 10 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        Text {
            text: row.name
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Text {
            objectName: "radarHandlerName_" + row.radarId
            text: row.model ? row.model.getRadarHandlerTypeName(row.radarId) : ""
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: 10 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * sdkView.sf

        Switch {
            objectName: "radarSwitch_" + row.radarId
            enabled: row.privileges
            checked: row.isCurrent
            onClicked: {
                // The switch shows the model's state, whatever the click did to it.
                checked = Qt.binding(function() { return row.isCurrent })
                if (!row.model)
                    return
                if (row.isCurrent)
                    row.model.setCurrentRadarIndex(-1)
                else if (row.model.currentRadarIndex < 0)
                    row.model.setCurrentRadarIndex(row.radarId)
                else if (row.listPage)
                    row.listPage.askCurrent(row.radarId)
            }
        }
        Button {
            objectName: "radarDelete_" + row.radarId
            text: qsTr("Delete")
            enabled: row.privileges && !row.isCurrent
            onClicked: if (row.listPage) row.listPage.askDelete(row.radarId, row.name)
        }
        Button {
            objectName: "radarEdit_" + row.radarId
            text: qsTr("Edit")
            enabled: row.privileges && row.isCurrent
            onClicked: row.edit()
        }
    }
}
