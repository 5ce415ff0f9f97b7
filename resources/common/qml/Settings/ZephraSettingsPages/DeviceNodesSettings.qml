import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Window 2.15
import "qrc:/common/qml/Components/Dialogs"

// The workstations of the bridge with the master mark, the hand-over of the role, the request
// for it, taking it when it is free, and the synchronisation with the master.
Item {
    id: page

    objectName: "deviceNodesPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var nodes: typeof DeviceNodeSettingsModel !== "undefined" ? DeviceNodeSettingsModel : null
    readonly property var role: typeof MasterSlaveHandler !== "undefined" ? MasterSlaveHandler : null
    readonly property var sync: typeof SyncModel !== "undefined" ? SyncModel : null
    readonly property bool isMaster: page.role !== null && page.role.isMaster === true
    readonly property bool isWaiting: page.role !== null && page.role.isWaitingForMaster === true
    readonly property bool syncRunning: page.sync !== null && page.sync.syncInProgress === true
    readonly property var syncKinds: [qsTr("Chart"), qsTr("Settings sets"), qsTr("Sensors"), qsTr("All")]

    function report(text) {
        if (typeof SettingsModel !== "undefined" && SettingsModel)
            SettingsModel.showInfo(text)
    }

    Connections {
        target: page.sync
        function onSyncInProgressChanged(running) {
            if (running)
                return
            page.report(page.sync.syncSuccess
                        ? qsTr("Synchronization finished successfully.\nChanges will be applied after system reboot.")
                        : qsTr("Synchronization finished with errors."))
        }
    }

    Item {
        id: content
        anchors.fill: parent
        enabled: !page.syncRunning

        ListView {
            id: nodeList
            objectName: "deviceNodesList"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: bar.top
            anchors.margins: 12 * page.sf
            clip: true
            spacing: 6 * page.sf
            enabled: !syncDialog.visible
            model: page.nodes
            ScrollBar.vertical: ScrollBar {}

            delegate: Rectangle {
                id: entry
                objectName: "deviceNode_" + index
                width: nodeList.width
                height: lines.height + 10 * page.sf
                radius: 4 * page.sf
                color: masterRole ? "#d9e8d2" : "#eef1f4"
                border.color: "#8a96a3"

                // Two columns, so that the short page area shows more than one workstation.
                Row {
                    id: lines
                    anchors.left: parent.left
                    anchors.leftMargin: 12 * page.sf
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 32 * page.sf
                    Column {
                        width: 360 * page.sf
                        spacing: 2 * page.sf
                        Text {
                            objectName: "deviceNodeName_" + index
                            width: parent.width
                            elide: Text.ElideRight
                            text: qsTr("Name:") + " " + nameRole + (masterRole ? " - " + qsTr("Master") : "")
                            font.pixelSize: 16 * page.sf
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            elide: Text.ElideRight
                            text: qsTr("Placement:") + " " + placementRole
                            font.pixelSize: 15 * page.sf
                        }
                    }
                    Column {
                        spacing: 2 * page.sf
                        Text {
                            objectName: "deviceNodeSfi_" + index
                            text: qsTr("SFI:") + " " + sfiRole
                            font.pixelSize: 15 * page.sf
                        }
                        Text {
                            visible: ipsRole !== ""
                            text: qsTr("IP addresses:") + " " + ipsRole
                            font.pixelSize: 15 * page.sf
                        }
                    }
                }
                Button {
                    objectName: "transferButton_" + index
                    anchors.right: parent.right
                    anchors.rightMargin: 12 * page.sf
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Transfer")
                    font.pixelSize: 15 * page.sf
                    visible: page.isMaster && idRole !== ""
                    onClicked: if (page.nodes) page.nodes.giveMaster(index)
                }
            }
        }

        Row {
            id: bar
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottomMargin: 12 * page.sf
            spacing: 12 * page.sf
            enabled: !syncDialog.visible

            Button {
                objectName: "masterRequestButton"
                text: qsTr("Master request")
                font.pixelSize: 15 * page.sf
                enabled: page.role !== null && !page.isMaster && !page.isWaiting
                onClicked: page.role.requestForMaster()
            }
            Button {
                objectName: "acceptMasterButton"
                text: qsTr("Accept Master")
                font.pixelSize: 15 * page.sf
                enabled: page.role !== null && page.isWaiting
                onClicked: page.role.takeMaster()
            }
            Button {
                objectName: "syncWithMasterButton"
                text: qsTr("Synchronize with the master")
                font.pixelSize: 15 * page.sf
                enabled: page.sync !== null && page.role !== null && !page.isMaster && !page.isWaiting
                onClicked: syncDialog.open()
            }
        }
    }

    BusyIndicator {
        objectName: "syncBusyIndicator"
        anchors.centerIn: parent
        width: 64 * page.sf
        height: width
        running: page.syncRunning
        visible: running
    }

    BaseDialog {
        id: syncDialog
        objectName: "syncDialog"
        // Over the whole window: the page area is too low for the choice.
        parent: page.Window.window ? page.Window.window.contentItem : page
        sf: page.sf
        title: qsTr("Synchronize with workstation:")
        applyText: qsTr("Sync")
        property int choice: 0
        onVisibleChanged: if (visible) choice = 0

        Repeater {
            model: page.syncKinds
            RadioButton {
                objectName: "syncKind" + index
                text: modelData
                font.pixelSize: 15 * page.sf
                checked: syncDialog.choice === index
                onClicked: syncDialog.choice = index
            }
        }
        onApplied: {
            if (!page.sync || !page.sync.masterSyncAvailable(choice)) {
                unavailableDialog.open()
                return
            }
            page.sync.synchronize(choice)
            close()
        }
    }

    SimpleDialog {
        id: unavailableDialog
        objectName: "syncUnavailableDialog"
        parent: page.Window.window ? page.Window.window.contentItem : page
        z: 1010
        sf: page.sf
        title: qsTr("Synchronization with the master is currently unavailable\nTry again later")
        applyText: qsTr("Ok")
        cancelVisible: false
        onApplied: close()
    }
}
