import QtQuick 2.15
import QtQuick.Controls 2.15

// Name, bound device and automatic connection of the profile being edited.
Column {
    id: tab

    property var connections: null
    property bool wired: true
    property real sf: 1
    readonly property bool valid: nameField.text.length > 0

    spacing: 6 * sf

    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Name"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: nameField
            objectName: "connectionNameField"
            width: 260 * tab.sf
            text: tab.connections ? tab.connections.editConnectionName : ""
            onTextEdited: tab.connections.setEditConnectionName(text)
        }
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("For device only"); anchors.verticalCenter: parent.verticalCenter }
        ComboBox {
            id: deviceBox
            objectName: "connectionDeviceBox"
            width: 260 * tab.sf
            model: tab.connections ? tab.connections.getInterfaces(tab.wired) : []
            currentIndex: Math.max(0, model.indexOf(tab.connections ? tab.connections.editConnectionInterface : ""))
            onActivated: tab.connections.setEditConnectionInterface(currentText)
        }
    }
    CheckBox {
        objectName: "autoConnectBox"
        text: qsTr("Autoconnection")
        checked: tab.connections ? tab.connections.editConnectionAutoConnect : false
        onToggled: tab.connections.setEditConnectionAutoConnect(checked)
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Autoconnection priority"); anchors.verticalCenter: parent.verticalCenter }
        SpinBox {
            objectName: "autoConnectPriorityBox"
            from: -100
            to: 9
            value: tab.connections ? tab.connections.editConnectionAutoConnectPriority : 0
            onValueModified: tab.connections.setEditConnectionAutoConnectPriority(value)
        }
    }
}
