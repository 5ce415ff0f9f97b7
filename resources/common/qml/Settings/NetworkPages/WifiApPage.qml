import QtQuick 2.15
import QtQuick.Controls 2.15

// The Wi-Fi devices with the networks they see; a network is joined with its password, a hidden
// one through its own dialog, and a device is disconnected.
Item {
    id: page

    objectName: "wifiApPage"
    readonly property var st: typeof styles !== "undefined" ? styles : null
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var accessPoints: typeof AccessPointModel !== "undefined" ? AccessPointModel : null
    readonly property bool privileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled : false
    readonly property string palette: {
        var p = typeof sdkView !== "undefined" && sdkView ? sdkView.palette : 0
        return ["DAY", "DUSK", "NIGHT"][Math.max(0, Math.min(2, p))] || "DAY"
    }
    property string chosenSsid: ""
    property string chosenDevice: ""

    function icon(strength, locked, selected) {
        var name = strength >= 80 ? "wifi_full.png" : (strength >= 30 ? "wifi_middle.png" : "wifi_low.png")
        return "qrc:/common/images/Settings/wifi/" + page.palette + "/" + (selected ? "Highlight" : "Normal") + "/" +
               (locked ? "lock_" : "") + name
    }
    function adapters() {
        var names = []
        if (page.accessPoints) {
            for (var i = 0; i < devices.count; ++i)
                names.push(devices.itemAtIndex(i) ? devices.itemAtIndex(i).deviceName : "")
        }
        return names
    }

    Component.onCompleted: if (page.accessPoints) page.accessPoints.scanNetwork()

    ListView {
        id: devices
        objectName: "wifiDevices"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 12 * page.sf
        clip: true
        spacing: 8 * page.sf
        model: page.accessPoints
        delegate: Column {
            id: deviceRow
            objectName: "wifiDevice_" + model.NameRole
            readonly property string deviceName: model.NameRole
            property bool folded: false
            width: devices.width
            spacing: 2 * page.sf
            Rectangle {
                width: parent.width
                height: 40 * page.sf
                color: page.st ? page.st.panelBackground : "#e0e0e0"
                Text {
                    color: page.st ? page.st.textColor : "black"
                    anchors.left: parent.left
                    anchors.leftMargin: 8 * page.sf
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Device: ") + model.NameRole + " " + model.StateRole + model.ActiveApRole
                    font.pixelSize: 15 * page.sf
                    font.bold: true
                }
                MouseArea { anchors.fill: parent; onDoubleClicked: deviceRow.folded = !deviceRow.folded }
                Button {
                    objectName: "wifiDisconnect_" + model.NameRole
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: model.ConnectedRole === true
                    text: qsTr("Disconnect")
                    onClicked: page.accessPoints.disconnectDevice(index)
                }
            }
            Repeater {
                model: deviceRow.folded ? [] : ApPointsRole
                delegate: Rectangle {
                    readonly property var fields: String(modelData).split("$$")
                    readonly property bool selected: page.chosenSsid === fields[0] && page.chosenDevice === deviceRow.deviceName
                    objectName: "accessPoint_" + fields[0]
                    visible: fields.length === 3
                    width: deviceRow.width
                    height: 36 * page.sf
                    color: selected ? (page.st ? page.st.highlight : "#2f6fb5") : (page.st ? page.st.buttonBackground : "#f7f7f7")
                    Image {
                        id: strengthIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 8 * page.sf
                        anchors.verticalCenter: parent.verticalCenter
                        height: 24 * page.sf
                        width: height
                        source: page.icon(Number(fields[1]), fields[2] === "protected", parent.selected)
                    }
                    Text {
                        anchors.left: strengthIcon.right
                        anchors.leftMargin: 8 * page.sf
                        anchors.verticalCenter: parent.verticalCenter
                        text: fields[0]
                        color: parent.selected ? "white" : (page.st ? page.st.textColor : "black")
                        font.pixelSize: 15 * page.sf
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: {
                            page.chosenSsid = fields[0]
                            page.chosenDevice = deviceRow.deviceName
                        }
                    }
                    Button {
                        objectName: "connectAp_" + fields[0]
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: parent.selected
                        text: qsTr("Connect")
                        onClicked: passwordDialog.open()
                    }
                }
            }
        }
    }

    Dialog {
        id: passwordDialog
        objectName: "wifiPasswordDialog"
        anchors.centerIn: parent
        modal: true
        title: qsTr("Enter the password to connect to the network")
        function connectNow() {
            page.accessPoints.connectAp(page.chosenDevice, page.chosenSsid, keyField.text, true, false)
            keyField.text = ""
            passwordDialog.close()
        }
        contentItem: TextField {
            id: keyField
            objectName: "wifiKeyField"
            width: 300 * page.sf
            echoMode: TextInput.Password
            Keys.onReturnPressed: passwordDialog.connectNow()
        }
        footer: DialogButtonBox {
            Button { objectName: "wifiKeyConnectButton"; text: qsTr("Connect"); onClicked: passwordDialog.connectNow() }
            Button { text: qsTr("Cancel"); onClicked: passwordDialog.close() }
        }
    }

    ConnectToHideDialog {
        id: hiddenDialog
        anchors.centerIn: parent
        accessPoints: page.accessPoints
        sf: page.sf
    }

    Connections {
        target: page.accessPoints
        function onShowPassDialog() { passwordDialog.open() }
    }

    Row {
        id: bottomBar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12 * page.sf
        spacing: 10 * page.sf
        PrivilegesButton {}
        Button {
            objectName: "wifiUpdateButton"
            text: qsTr("Update")
            onClicked: page.accessPoints.scanNetwork()
        }
        Button {
            objectName: "hiddenNetworkButton"
            text: qsTr("Connect to a hidden network")
            enabled: page.privileges
            onClicked: {
                hiddenDialog.adapters = page.adapters()
                hiddenDialog.open()
            }
        }
    }
}
