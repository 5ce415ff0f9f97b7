import QtQuick 2.15
import QtQuick.Controls 2.15

// The page of the route exchange with other stations over the IEC 61162-450 network, and what
// it sends.
Item {
    id: page

    objectName: "routeSensorPage"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property var menu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    property var params: ({})

    function btnSaveClicked() {
        if (!model)
            return
        var saved = model.setEditableSensorParameters({
            "PortType": 2,
            "UdpSenderIP": groupFields.address,
            "UdpSenderPort": groupFields.port,
            "ListenAddress": params.ListenAddress !== undefined ? params.ListenAddress : "0.0.0.0",
            "BinaryMode": protocolBox.currentIndex,
            "MEIVersion": versionBox.currentIndex,
            "Device": deviceSpin.value,
            "Chanel": channelSpin.value,
            "CheckTagCrc": checkTagCrcBox.checked,
            "TagPedantic": tagPedanticBox.checked
        })
        if (menu)
            menu.showInfo(saved ? qsTr("Settings saved") : qsTr("Settings were not saved"))
    }

    Component.onCompleted: {
        if (!model)
            return
        params = model.getEditableSensorParameters()
        protocolBox.currentIndex = params.BinaryMode === 0 ? 0 : 1
        versionBox.currentIndex = params.MEIVersion === 1 ? 1 : 0
        deviceSpin.value = Math.max(1, params.Device)
        channelSpin.value = Math.max(1, params.Chanel)
        checkTagCrcBox.checked = params.CheckTagCrc !== false
        tagPedanticBox.checked = params.TagPedantic !== false
    }

    component FieldLabel: Text {
        width: 170 * sdkView.sf
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: styles.textColor
        font.pixelSize: 14 * sdkView.sf
    }

    Column {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10 * sdkView.sf
        spacing: 8 * sdkView.sf
        Button { objectName: "sensorSaveButton"; text: qsTr("Save"); enabled: groupFields.acceptable; onClicked: page.btnSaveClicked() }
        Button {
            objectName: "sensorBackButton"
            text: qsTr("Back")
            onClicked: if (page.model) page.model.editDevice(-1)
        }
    }

    Flickable {
        id: fieldsView
        objectName: "sensorFields"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        width: 420 * sdkView.sf
        contentHeight: fieldsColumn.height
        clip: true

    Column {
        id: fieldsColumn
        width: parent.width
        spacing: 6 * sdkView.sf

        Text {
            text: page.params.Type !== undefined ? page.params.Type : ""
            color: styles.textColor
            font.pixelSize: 17 * sdkView.sf
            font.bold: true
        }
        Row {
            spacing: 8 * sdkView.sf
            FieldLabel { text: qsTr("Protocol") }
            ComboBox { id: protocolBox; width: 120 * sdkView.sf; model: ["RAUDP", "RRUDP"] }
        }
        Row {
            spacing: 8 * sdkView.sf
            FieldLabel { text: qsTr("Version") }
            ComboBox { id: versionBox; width: 120 * sdkView.sf; model: ["v2", "v1"] }
        }
        Row {
            spacing: 8 * sdkView.sf
            FieldLabel { text: qsTr("Device") }
            SpinBox { id: deviceSpin; from: 1; to: 255; editable: true }
        }
        Row {
            spacing: 8 * sdkView.sf
            FieldLabel { text: qsTr("Channel") }
            SpinBox { id: channelSpin; from: 1; to: 255; editable: true }
        }
        CheckBox { id: checkTagCrcBox; text: qsTr("Check TAG checksum") }
        CheckBox { id: tagPedanticBox; text: qsTr("Strict TAG verification") }
        SensorGroupFields {
            id: groupFields
            groups: page.params.TransmissionGroups !== undefined ? page.params.TransmissionGroups : []
            groupName: page.params.TrGroupName !== undefined ? page.params.TrGroupName : ""
            address: page.params.UdpSenderIP !== undefined ? page.params.UdpSenderIP : ""
            port: page.params.UdpSenderPort !== undefined ? page.params.UdpSenderPort : 0
        }
    }

    }

    SensorMonitor {
        anchors.left: fieldsView.right
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        formattedOnly: true
        title: qsTr("Monitor")
    }
}
