import QtQuick 2.15
import QtQuick.Controls 2.15

// One sensor of the list: its name, priority and port, the switch, its page and delete.
Rectangle {
    id: row

    property var listPage: null
    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property bool privileges: listPage !== null && listPage.privileges

    function edit() {
        if (model && privileges)
            model.editDevice(index)
    }

    objectName: "sensorRow_" + idRole
    height: 56 * sdkView.sf
    radius: 4 * sdkView.sf
    color: styles.buttonBackground
    border.color: styles.buttonBorder
    opacity: enabledRole ? 1.0 : 0.6

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: row.edit()
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 10 * sdkView.sf
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "sensorName_" + idRole
            text: nameRole + "  (" + qsTr("priority") + " " + priorityRole + ")"
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Text {
            objectName: "sensorPort_" + idRole
            width: parent.width
            elide: Text.ElideRight
            text: infoRole
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 10 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * sdkView.sf

        Switch {
            objectName: "sensorSwitch_" + idRole
            enabled: row.privileges
            checked: enabledRole
            onClicked: {
                // The switch shows what the manager holds, whatever the click did to it.
                checked = Qt.binding(function() { return enabledRole })
                if (row.model)
                    row.model.switchSensor(index)
            }
        }
        Button {
            objectName: "sensorSettings_" + idRole
            enabled: row.privileges
            text: qsTr("Settings")
            onClicked: row.edit()
        }
        Button {
            objectName: "sensorDelete_" + idRole
            enabled: row.privileges
            text: qsTr("Delete")
            onClicked: if (row.listPage) row.listPage.askDelete(index, nameRole)
        }
    }
}
