import QtQuick 2.15
import QtQuick.Controls 2.15

// The connection profiles grouped by type; bonds and VPNs are switched on and off here, any
// profile is edited, added or deleted. Privileged only.
Item {
    id: page

    objectName: "netConnectionsPage"
    readonly property var st: typeof styles !== "undefined" ? styles : null
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var connections: typeof NetworkConnModel !== "undefined" ? NetworkConnModel : null
    readonly property bool privileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled : false
    property int deleteRow: -1

    function openEditor(kind) {
        var pages = {"802-3-ethernet": "EthernetEditPage.qml", "802-11-wireless": "WifiEditPage.qml",
                     "bond": "BondEditPage.qml"}
        if (pages[kind] === undefined)
            return
        editorLoader.setSource(pages[kind], {"connections": page.connections, "sf": page.sf})
    }
    function edit(row) {
        if (page.connections && page.privileges)
            openEditor(page.connections.fillEditConnectionParams(row))
    }

    ListView {
        id: list
        objectName: "netConnectionsList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 12 * page.sf
        clip: true
        enabled: page.privileges
        model: page.connections
        currentIndex: -1
        section.property: "TypeRole"
        section.delegate: Text { color: page.st ? page.st.textColor : "black"; text: section; font.bold: true; font.pixelSize: 17 * page.sf }
        delegate: Rectangle {
            objectName: "connection_" + model.NameRole
            width: list.width
            height: 40 * page.sf
            color: ListView.isCurrentItem ? (page.st ? page.st.highlight : "#cfe3ff") : "#f0f0f0"
            border.color: page.st ? page.st.lineColor : "#c0c0c0"
            Text {
                color: page.st ? page.st.textColor : "black"
                anchors.left: parent.left
                anchors.leftMargin: 8 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: model.NameRole
                font.pixelSize: 15 * page.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: list.currentIndex = index
                onDoubleClicked: page.edit(index)
            }
            Button {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.rightMargin: 8 * page.sf
                visible: model.NeedForActivationRole === true
                text: model.ActiveStateRole ? qsTr("Disconnect") : qsTr("Connect")
                onClicked: page.connections.toggleConnection(index)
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
        Button {
            id: addButton
            objectName: "addConnectionButton"
            text: qsTr("Add")
            enabled: page.privileges
            onClicked: addMenu.popup(addButton, 0, addButton.height)
        }
        Button {
            objectName: "editConnectionButton"
            text: qsTr("Settings")
            enabled: page.privileges && list.currentIndex >= 0
            onClicked: page.edit(list.currentIndex)
        }
        Button {
            objectName: "deleteConnectionButton"
            text: qsTr("Delete")
            enabled: page.privileges && list.currentIndex >= 0
            onClicked: {
                page.deleteRow = list.currentIndex
                deleteDialog.open()
            }
        }
    }

    Menu {
        id: addMenu
        objectName: "addConnectionMenu"
        onAboutToShow: kinds.model = page.connections ? page.connections.getCreatedConnectionTypes() : []
        Repeater {
            id: kinds
            delegate: MenuItem {
                objectName: "addKind_" + modelData
                text: modelData
                onTriggered: page.openEditor(page.connections.prepareConnectionParams(index))
            }
            onItemAdded: addMenu.insertItem(index, item)
            onItemRemoved: addMenu.removeItem(item)
        }
    }

    Dialog {
        id: deleteDialog
        objectName: "deleteConnectionDialog"
        anchors.centerIn: parent
        modal: true
        title: page.connections ? qsTr("Delete connection '") + page.connections.getConnectionName(page.deleteRow) + "'?" : ""
        standardButtons: Dialog.Yes | Dialog.No
        onAccepted: page.connections.deleteConnection(page.deleteRow)
    }

    Loader {
        id: editorLoader
        objectName: "connectionEditor"
        anchors.fill: parent
        Connections {
            target: editorLoader.item
            function onClosed() { editorLoader.source = "" }
        }
    }
}
