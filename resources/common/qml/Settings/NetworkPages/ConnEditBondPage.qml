import QtQuick 2.15
import QtQuick.Controls 2.15

// A bond's name, interface, mode, link monitoring, automatic connection and members.
Column {
    id: tab

    property var connections: null
    property real sf: 1
    readonly property var members: connections ? connections.editConnectionBondSlaveDevList : []
    readonly property bool valid: nameField.text.length > 0 && /^[a-z0-9]{1,15}$/.test(interfaceField.text)

    spacing: 6 * sf

    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Name"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: nameField
            objectName: "bondNameField"
            width: 260 * tab.sf
            text: tab.connections ? tab.connections.editConnectionName : ""
            onTextEdited: tab.connections.setEditConnectionName(text)
        }
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Interface"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: interfaceField
            objectName: "bondInterfaceField"
            width: 260 * tab.sf
            maximumLength: 15
            validator: RegularExpressionValidator { regularExpression: /[a-z0-9]{0,15}/ }
            text: tab.connections ? tab.connections.editConnectionInterface : ""
            onTextEdited: tab.connections.setEditConnectionInterface(text)
        }
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Mode"); anchors.verticalCenter: parent.verticalCenter }
        ComboBox {
            objectName: "bondModeBox"
            width: 260 * tab.sf
            model: tab.connections ? tab.connections.getBondModes() : []
            currentIndex: tab.connections ? tab.connections.editConnectionBondMode : 0
            onActivated: tab.connections.setEditConnectionBondMode(currentIndex)
        }
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Monitoring interval"); anchors.verticalCenter: parent.verticalCenter }
        SpinBox {
            objectName: "bondMonitorBox"
            from: 10
            to: 1000
            stepSize: 10
            editable: true
            value: tab.connections ? tab.connections.editConnectionBondMonitor : 100
            onValueModified: tab.connections.setEditConnectionBondMonitor(value)
        }
        Label { text: qsTr("ms"); anchors.verticalCenter: parent.verticalCenter }
    }
    CheckBox {
        objectName: "bondAutoConnectBox"
        text: qsTr("Autoconnection")
        checked: tab.connections ? tab.connections.editConnectionAutoConnect : false
        onToggled: tab.connections.setEditConnectionAutoConnect(checked)
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Autoconnection priority"); anchors.verticalCenter: parent.verticalCenter }
        SpinBox {
            objectName: "bondPriorityBox"
            from: -100
            to: 9
            value: tab.connections ? tab.connections.editConnectionAutoConnectPriority : 0
            onValueModified: tab.connections.setEditConnectionAutoConnectPriority(value)
        }
    }
    Label { text: qsTr("Bonding interfaces:"); font.bold: true }
    Repeater {
        model: {
            var all = tab.connections ? tab.connections.getInterfaces(true) : []
            return all.filter(function(name) { return name !== "" })
        }
        delegate: CheckBox {
            objectName: "bondMember_" + modelData
            text: modelData
            checked: tab.members.indexOf(modelData) >= 0
            onToggled: {
                var list = tab.members.slice()
                var at = list.indexOf(modelData)
                if (checked && at < 0)
                    list.push(modelData)
                else if (!checked && at >= 0)
                    list.splice(at, 1)
                tab.connections.setEditConnectionBondSlaveDevList(list)
            }
        }
    }
}
