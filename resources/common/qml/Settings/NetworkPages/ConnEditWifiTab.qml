import QtQuick 2.15
import QtQuick.Controls 2.15

// The network, its visibility and its security for a Wi-Fi profile.
Column {
    id: tab

    property var connections: null
    property real sf: 1
    readonly property bool valid: ssidField.text.length > 0 &&
                                  (securityBox.currentIndex !== 1 || passwordField.text.length >= 8)

    spacing: 6 * sf

    CheckBox {
        objectName: "hiddenNetworkBox"
        text: qsTr("Hidden network")
        checked: tab.connections ? tab.connections.editConnectionHidden : false
        onToggled: tab.connections.setEditConnectionHidden(checked)
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("SSID"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: ssidField
            objectName: "ssidField"
            width: 260 * tab.sf
            text: tab.connections ? tab.connections.editConnectionSsid : ""
            onTextEdited: tab.connections.setEditConnectionSsid(text)
        }
    }
    Row {
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Wireless security"); anchors.verticalCenter: parent.verticalCenter }
        ComboBox {
            id: securityBox
            objectName: "wirelessSecurityBox"
            width: 260 * tab.sf
            model: [qsTr("No"), qsTr("WPA/WPA2 Personal")]
            currentIndex: tab.connections ? tab.connections.editConnectionSecurityIndex : 0
            onActivated: tab.connections.setEditConnectionSecurityIndex(currentIndex)
        }
    }
    Row {
        visible: securityBox.currentIndex === 1
        spacing: 8 * tab.sf
        Label { width: 220 * tab.sf; text: qsTr("Password"); anchors.verticalCenter: parent.verticalCenter }
        TextField {
            id: passwordField
            objectName: "wifiPasswordField"
            width: 260 * tab.sf
            echoMode: TextInput.Password
            text: tab.connections ? tab.connections.editConnectionPassword : ""
            onTextEdited: tab.connections.setEditConnectionPassword(text)
        }
    }
}
