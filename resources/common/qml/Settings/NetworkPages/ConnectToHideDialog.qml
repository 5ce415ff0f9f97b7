import QtQuick 2.15
import QtQuick.Controls 2.15

// Joining a network that does not announce its SSID.
Dialog {
    id: dialog

    objectName: "connectToHideDialog"
    property var accessPoints: null
    property var adapters: []
    property real sf: 1

    title: qsTr("Hidden network settings:")
    modal: true
    contentItem: Column {
        spacing: 6 * dialog.sf
        Row {
            spacing: 8 * dialog.sf
            Label { width: 160 * dialog.sf; text: qsTr("Wi-fi adapter:"); anchors.verticalCenter: parent.verticalCenter }
            ComboBox { id: adapterBox; objectName: "hiddenAdapterBox"; width: 200 * dialog.sf; model: dialog.adapters }
        }
        Row {
            spacing: 8 * dialog.sf
            Label { width: 160 * dialog.sf; text: qsTr("SSID:"); anchors.verticalCenter: parent.verticalCenter }
            TextField { id: ssidField; objectName: "hiddenSsidField"; width: 200 * dialog.sf }
        }
        Row {
            spacing: 8 * dialog.sf
            Label { width: 160 * dialog.sf; text: qsTr("Wireless Security:"); anchors.verticalCenter: parent.verticalCenter }
            ComboBox {
                id: securityBox
                objectName: "hiddenSecurityBox"
                width: 200 * dialog.sf
                model: [qsTr("No"), qsTr("WPA/WPA2 Personal")]
                currentIndex: 1
            }
        }
        Row {
            visible: securityBox.currentIndex === 1
            spacing: 8 * dialog.sf
            Label { width: 160 * dialog.sf; text: qsTr("Password:"); anchors.verticalCenter: parent.verticalCenter }
            TextField { id: passwordField; objectName: "hiddenPasswordField"; width: 200 * dialog.sf; echoMode: TextInput.Password }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "hiddenConnectButton"
            text: qsTr("Connect")
            enabled: ssidField.text.length > 0 && adapterBox.currentIndex >= 0
            onClicked: {
                dialog.accessPoints.connectAp(adapterBox.currentText, ssidField.text, passwordField.text,
                                              securityBox.currentIndex !== 0, true)
                passwordField.text = ""
                dialog.close()
            }
        }
        Button { text: qsTr("Cancel"); onClicked: dialog.close() }
    }
}
