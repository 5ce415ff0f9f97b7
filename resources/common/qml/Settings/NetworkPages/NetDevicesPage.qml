import QtQuick 2.15
import QtQuick.Controls 2.15

// The network devices with their addresses and state, grouped by type; a privileged user
// disconnects an Ethernet or Wi-Fi device or connects an Ethernet device with a profile.
Item {
    id: page

    objectName: "netDevicesPage"
    readonly property var st: typeof styles !== "undefined" ? styles : null
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var devices: typeof NetworkDevicesModel !== "undefined" ? NetworkDevicesModel : null
    readonly property bool privileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled : false
    property int chosenRow: -1

    ListView {
        id: list
        objectName: "netDevicesList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 12 * page.sf
        clip: true
        spacing: 8 * page.sf
        model: page.devices
        section.property: "TypeRole"
        section.delegate: Text {
            color: page.st ? page.st.textColor : "black"
            text: section
            font.bold: true
            font.pixelSize: 17 * page.sf
        }
        delegate: Rectangle {
            id: row
            objectName: "netDevice_" + model.InterfaceRole
            readonly property bool ethernet: model.TypeRole === "Ethernet"
            readonly property bool wifi: model.TypeRole === "Wifi"
            readonly property bool connected: model.StateRole === qsTr("Connected")
            readonly property bool disconnected: model.StateRole === qsTr("Disconnected")
            width: list.width
            height: details.implicitHeight + 12 * page.sf
            color: page.st ? page.st.panelBackgroundAlt : "#f0f0f0"
            border.color: page.st ? page.st.lineColor : "#c0c0c0"
            Column {
                id: details
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: 6 * page.sf
                spacing: 2 * page.sf
                Text {
                    color: page.st ? page.st.textColor : "black"
                    text: model.InterfaceRole + " " + model.StateRole
                    font.pixelSize: 15 * page.sf
                    font.bold: true
                }
                Row {
                    spacing: 16 * page.sf
                    Text { color: page.st ? page.st.textColor : "black"; objectName: "ip4Text"; text: qsTr("IP adress:") + " " + model.Ip4Role; font.pixelSize: 14 * page.sf }
                    Text { color: page.st ? page.st.textColor : "black"; objectName: "gateText"; text: qsTr("Gateway:") + " " + model.GateRole; font.pixelSize: 14 * page.sf }
                    Text { color: page.st ? page.st.textColor : "black"; objectName: "dnsText"; text: qsTr("DNS:") + " " + model.DnsRole; font.pixelSize: 14 * page.sf }
                }
            }
            Button {
                objectName: "deviceButton_" + model.InterfaceRole
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.rightMargin: 8 * page.sf
                visible: (row.ethernet && (row.connected || row.disconnected)) || (row.wifi && !row.disconnected)
                enabled: page.privileges
                text: row.ethernet && row.disconnected ? qsTr("Connect") : qsTr("Disconnect")
                onClicked: {
                    if (row.ethernet && row.disconnected) {
                        page.chosenRow = index
                        connectDialog.open()
                    } else {
                        page.devices.offDevice(index)
                    }
                }
            }
        }
    }

    Dialog {
        id: connectDialog
        objectName: "selectConnectionDialog"
        title: qsTr("Select connection")
        anchors.centerIn: parent
        modal: true
        width: 360 * page.sf
        onAboutToShow: profiles.model = page.devices ? page.devices.getConnections(page.chosenRow) : []
        contentItem: ListView {
            id: profiles
            objectName: "connectionChoices"
            implicitHeight: 200 * page.sf
            clip: true
            currentIndex: -1
            delegate: ItemDelegate {
                width: profiles.width
                text: modelData
                highlighted: ListView.isCurrentItem
                onClicked: profiles.currentIndex = index
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "connectChosenButton"
                text: qsTr("Connect")
                enabled: profiles.currentIndex >= 0
                onClicked: {
                    page.devices.onEthernetDevice(page.chosenRow, profiles.model[profiles.currentIndex])
                    connectDialog.close()
                }
            }
            Button {
                text: qsTr("Cancel")
                onClicked: connectDialog.close()
            }
        }
    }

    Row {
        id: bottomBar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12 * page.sf
        spacing: 10 * page.sf
        PrivilegesButton {}
    }
}
