import QtQuick 2.15
import QtQuick.Controls 2.15

// The page of the SFI transmitter: its group, its TAG checks, the instance it uses on each
// interface of the IEC 61162-450 network, and what it sends.
Item {
    id: page

    objectName: "sfiTransmitterPage"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property var menu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    property var params: ({})
    // Per interface: {on, instance, text}.
    property var interfaces: []

    function entries() {
        var list = []
        for (var i = 0; i < interfaces.length; ++i)
            list.push((interfaces[i].on ? "ON" : "OFF") + ";" + interfaces[i].instance + ";" + interfaces[i].text)
        return list
    }
    function btnSaveClicked() {
        if (!model)
            return
        var saved = model.setEditableSensorParameters({
            "Name": nameField.text,
            "PortType": 2,
            "UdpSenderIP": groupFields.address,
            "UdpSenderPort": groupFields.port,
            "ListenAddress": params.ListenAddress !== undefined ? params.ListenAddress : "0.0.0.0",
            "CheckTagCrc": checkTagCrcBox.checked,
            "TagPedantic": tagPedanticBox.checked,
            "SfiCollisionDetectionConfig": entries()
        })
        if (menu)
            menu.showInfo(saved ? qsTr("Settings saved") : qsTr("Settings were not saved"))
    }

    Component.onCompleted: {
        if (!model)
            return
        params = model.getEditableSensorParameters()
        nameField.text = params.Name
        checkTagCrcBox.checked = params.CheckTagCrc !== false
        tagPedanticBox.checked = params.TagPedantic !== false
        var rows = []
        var config = params.SfiCollisionDetectionConfig !== undefined ? params.SfiCollisionDetectionConfig : []
        for (var i = 0; i < config.length; ++i) {
            var parts = config[i].split(";")
            if (parts.length === 3)
                rows.push({ "on": parts[0] === "ON", "instance": Number(parts[1]), "text": parts[2] })
        }
        interfaces = rows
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
        width: 460 * sdkView.sf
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
            FieldLabel { text: qsTr("Name") }
            // The transmitter keeps the name it was added with.
            TextField { id: nameField; width: 200 * sdkView.sf; readOnly: true }
        }
        SensorGroupFields {
            id: groupFields
            groups: page.params.TransmissionGroups !== undefined ? page.params.TransmissionGroups : []
            groupName: page.params.TrGroupName !== undefined ? page.params.TrGroupName : ""
            address: page.params.UdpSenderIP !== undefined ? page.params.UdpSenderIP : ""
            port: page.params.UdpSenderPort !== undefined ? page.params.UdpSenderPort : 0
        }
        CheckBox { id: checkTagCrcBox; text: qsTr("Check TAG checksum") }
        CheckBox { id: tagPedanticBox; text: qsTr("Strict TAG verification") }
        Text {
            text: qsTr("Interfaces of a IEC 61162-450 network:")
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
            font.bold: true
        }
        Repeater {
            model: page.interfaces.length
            delegate: Row {
                spacing: 8 * sdkView.sf
                CheckBox {
                    checked: page.interfaces[index].on
                    onClicked: page.interfaces[index].on = checked
                }
                SpinBox {
                    from: 0
                    to: 16
                    value: page.interfaces[index].instance
                    onValueModified: page.interfaces[index].instance = value
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.interfaces[index].text
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
            }
        }
    }

    }

    SensorMonitor {
        anchors.left: fieldsView.right
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        formattedOnly: false
    }
}
