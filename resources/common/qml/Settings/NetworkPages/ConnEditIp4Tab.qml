import QtQuick 2.15
import QtQuick.Controls 2.15

// The IPv4 method and, for static addresses, gateway, servers and the address table.
Column {
    id: tab

    property var connections: null
    property real sf: 1
    readonly property bool staticMethod: methodBox.currentIndex === 1
    readonly property var addresses: connections ? connections.editConnectionIp4List : []
    property int selectedRow: -1

    function isAddress(text) {
        var parts = String(text).split(".")
        if (parts.length !== 4)
            return false
        for (var i = 0; i < 4; ++i) {
            if (!/^[0-9]{1,3}$/.test(parts[i]) || Number(parts[i]) > 255)
                return false
        }
        return true
    }
    function dnsValid(text) {
        if (text === "")
            return true
        var parts = String(text).split(",")
        for (var i = 0; i < parts.length; ++i) {
            if (!isAddress(parts[i].trim()))
                return false
        }
        return true
    }
    readonly property bool valid: {
        if (!staticMethod)
            return true
        if (addresses.length === 0 || (gateField.text !== "" && !isAddress(gateField.text)) || !dnsValid(dnsField.text))
            return false
        for (var i = 0; i < addresses.length; ++i) {
            var parts = String(addresses[i]).split("/")
            if (parts.length < 2 || !isAddress(parts[0]) || !isAddress(parts[1]))
                return false
        }
        return true
    }

    spacing: 6 * sf

    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("DHCP or manual IP"); anchors.verticalCenter: parent.verticalCenter }
        ComboBox {
            id: methodBox
            objectName: "ip4MethodBox"
            width: 200 * tab.sf
            model: [qsTr("DHCP"), qsTr("Static")]
            currentIndex: tab.connections ? tab.connections.editConnectionIp4MethodIndex : 0
            onActivated: tab.connections.setEditConnectionIp4MethodIndex(currentIndex)
        }
    }
    Row {
        visible: tab.staticMethod
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Gate"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: gateField
            objectName: "ip4GateField"
            width: 200 * tab.sf
            text: tab.connections ? tab.connections.editConnectionGate : ""
            onTextEdited: tab.connections.setEditConnectionGate(text)
        }
    }
    Row {
        visible: tab.staticMethod
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("DNS"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: dnsField
            objectName: "ip4DnsField"
            width: 300 * tab.sf
            text: tab.connections ? tab.connections.editConnectionDns : ""
            onTextEdited: tab.connections.setEditConnectionDns(text)
        }
    }
    Row {
        visible: tab.staticMethod
        spacing: 8 * tab.sf
        Button { objectName: "ip4AddButton"; text: "+"; onClicked: tab.connections.addIp4Address() }
        Button {
            objectName: "ip4RemoveButton"
            text: "-"
            enabled: tab.selectedRow >= 0
            onClicked: {
                tab.connections.removeIp4Address(tab.selectedRow)
                tab.selectedRow = -1
            }
        }
    }
    Repeater {
        model: tab.staticMethod ? tab.addresses : []
        delegate: Row {
            spacing: 8 * tab.sf
            readonly property var parts: String(modelData).split("/")
            RadioButton {
                checked: tab.selectedRow === index
                onClicked: tab.selectedRow = index
            }
            Label { text: qsTr("IP:"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "ip4Address_" + index
                width: 160 * tab.sf
                text: parts[0]
                onEditingFinished: tab.connections.editIp4Address(index, 0, text)
            }
            Label { text: qsTr("Mask:"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "ip4Mask_" + index
                width: 160 * tab.sf
                text: parts.length > 1 ? parts[1] : ""
                onEditingFinished: tab.connections.editIp4Address(index, 1, text)
            }
        }
    }
}
