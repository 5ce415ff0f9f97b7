import QtQuick 2.15
import QtQuick.Controls 2.15

// The IEC 61162-450 transmission group of a sensor: the standard address of its kind of data
// ("Defaults"), an address of the user's ("Manual") or one of the groups. Only "Manual" lets the
// address and port be typed.
Column {
    id: fields

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    property var groups: []
    property string groupName: ""
    property string address: ""
    property int port: 0
    readonly property bool manual: groupBox.currentText === qsTr("Manual")
    readonly property bool acceptable: addressField.acceptableInput && portField.acceptableInput

    function choose(name) {
        if (!model)
            return
        if (name === qsTr("Manual"))
            return
        var answer = model.getSpecifiedIpAndPort(name === qsTr("Defaults") ? "Standart" : name)
        if (!answer.Success) {
            groupBox.currentIndex = 1
            return
        }
        address = answer.Ip
        port = answer.Port
    }

    spacing: 6 * sdkView.sf

    Component.onCompleted: {
        var index = groupBox.find(groupName)
        groupBox.currentIndex = index >= 0 ? index : 1
    }

    Row {
        spacing: 8 * sdkView.sf
        Text {
            width: 170 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Transmission group")
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
        }
        ComboBox {
            id: groupBox
            objectName: "transmissionGroupBox"
            width: 200 * sdkView.sf
            model: [qsTr("Defaults"), qsTr("Manual")].concat(fields.groups)
            onActivated: fields.choose(currentText)
        }
    }
    Row {
        spacing: 8 * sdkView.sf
        Text {
            width: 170 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Group address")
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
        }
        TextField {
            id: addressField
            objectName: "groupAddressField"
            width: 200 * sdkView.sf
            readOnly: !fields.manual
            text: fields.address
            validator: RegularExpressionValidator {
                regularExpression: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
            }
            onTextEdited: fields.address = text
        }
    }
    Row {
        spacing: 8 * sdkView.sf
        Text {
            width: 170 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Group port")
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
        }
        TextField {
            id: portField
            objectName: "groupPortField"
            width: 120 * sdkView.sf
            readOnly: !fields.manual
            text: String(fields.port)
            validator: IntValidator { bottom: 0; top: 65535 }
            onTextEdited: fields.port = Number(text)
        }
    }
}
