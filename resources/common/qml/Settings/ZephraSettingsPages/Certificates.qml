import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The SA certificates and cell permits the chart engine holds: deleting a certificate, the
// ticked permits or every expired one, each after a confirmation, with a short note of the
// outcome at the foot of the page. Deleting belongs to the master console.
Item {
    id: page

    objectName: "certificatesPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var certs: typeof SACertsModel !== "undefined" ? SACertsModel : null
    readonly property var masterSlave: typeof MasterSlaveHandler !== "undefined" ? MasterSlaveHandler : null
    // Without the master/slave handler this console is taken as the master.
    readonly property bool isMaster: masterSlave ? (typeof masterSlave.isMaster === "function" ? masterSlave.isMaster() === true
                                                                                               : masterSlave.isMaster === true)
                                                 : true
    readonly property var certLines: certs ? certs.certsInstalledList : []
    readonly property var permitLines: certs ? certs.permitsInstalledList : []
    readonly property bool dialogOpen: confirm.visible
    // One flag per permit row; cleared whenever the list changes.
    property var ticked: []

    function clearTicks() {
        var flags = []
        for (var i = 0; i < permitLines.length; ++i)
            flags.push(false)
        ticked = flags
    }
    function setAllTicks(value) {
        var flags = []
        for (var i = 0; i < permitLines.length; ++i)
            flags.push(value)
        ticked = flags
    }
    function tickedRows() {
        var rows = []
        for (var i = 0; i < ticked.length; ++i) {
            if (ticked[i])
                rows.push(i)
        }
        return rows
    }

    onPermitLinesChanged: clearTicks()
    Component.onCompleted: clearTicks()

    Connections {
        target: page.certs
        function onShowDeletedCertPermInfo(info) {
            infoBar.show(info)
        }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 10 * page.sf; bottomMargin: infoBar.height + 10 * page.sf }
        spacing: 6 * page.sf

        Label { text: qsTr("Certificates:"); font.pixelSize: 14 * page.sf }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: page.height / 5
            color: "transparent"
            border.color: "#607080"
            ListView {
                id: certList
                objectName: "certificatesList"
                anchors { fill: parent; margins: 2 * page.sf }
                clip: true
                enabled: !page.dialogOpen
                model: page.certLines
                currentIndex: -1
                delegate: Rectangle {
                    width: certList.width
                    height: certText.implicitHeight + 8 * page.sf
                    color: ListView.isCurrentItem ? "#3d6a96" : "transparent"
                    Label {
                        id: certText
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 4 * page.sf }
                        text: modelData
                        wrapMode: Text.WordWrap
                        font.pixelSize: 13 * page.sf
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: certList.currentIndex = index
                    }
                }
            }
        }
        Button {
            objectName: "deleteCertificateButton"
            text: qsTr("Delete certificate")
            enabled: !page.dialogOpen && page.certLines.length > 0 && page.isMaster
            onClicked: confirm.ask(qsTr("Delete certificate?"), function() { page.certs.deleteCert(certList.currentIndex) })
        }

        Label { text: qsTr("Cell permits:"); font.pixelSize: 14 * page.sf; Layout.topMargin: 8 * page.sf }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "transparent"
            border.color: "#607080"
            ListView {
                id: permitList
                objectName: "permitsList"
                anchors { fill: parent; margins: 2 * page.sf }
                clip: true
                enabled: !page.dialogOpen
                model: page.permitLines
                currentIndex: -1
                delegate: Rectangle {
                    width: permitList.width
                    height: 30 * page.sf
                    color: ListView.isCurrentItem ? "#3d6a96" : "transparent"
                    MouseArea {
                        anchors.fill: parent
                        onClicked: permitList.currentIndex = index
                    }
                    CheckBox {
                        id: tick
                        objectName: "permitCheck" + index
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        checked: page.ticked[index] === true
                        onClicked: {
                            var flags = page.ticked.slice()
                            flags[index] = checked
                            page.ticked = flags
                            permitList.currentIndex = index
                        }
                    }
                    Label {
                        anchors { left: tick.right; right: parent.right; verticalCenter: parent.verticalCenter }
                        text: modelData
                        elide: Text.ElideRight
                        font.pixelSize: 13 * page.sf
                    }
                }
            }
        }
        RowLayout {
            spacing: 8 * page.sf
            Button {
                objectName: "deleteExpiredButton"
                text: qsTr("Delete expired")
                enabled: page.permitLines.length > 0 && page.isMaster
                onClicked: confirm.ask(qsTr("Delete expired permits?"), function() { page.certs.deleteExpiredPermits() })
            }
            Button {
                objectName: "deleteSelectedButton"
                text: qsTr("Delete selected")
                enabled: permitList.currentIndex >= 0 && !page.dialogOpen && page.isMaster
                onClicked: confirm.ask(qsTr("Delete selected permits?"), function() { page.certs.deletePermit(page.tickedRows()) })
            }
            Button {
                objectName: "selectAllButton"
                text: qsTr("Select all")
                enabled: page.permitLines.length > 0
                onClicked: page.setAllTicks(true)
            }
            Button {
                objectName: "deselectAllButton"
                text: qsTr("Deselect all")
                enabled: page.permitLines.length > 0
                onClicked: page.setAllTicks(false)
            }
        }
    }

    // The confirmation of a deletion; its cancel only closes it.
    Rectangle {
        id: confirm
        objectName: "certificatesConfirm"
        property var action: null
        property alias title: confirmTitle.text
        function ask(text, deletion) {
            title = text
            action = deletion
            visible = true
        }
        visible: false
        anchors.centerIn: parent
        width: Math.max(300 * page.sf, confirmTitle.implicitWidth + 40 * page.sf)
        height: confirmColumn.implicitHeight + 30 * page.sf
        color: "#2b3947"
        border.color: "#8090a0"
        radius: 4
        z: 10
        Column {
            id: confirmColumn
            anchors.centerIn: parent
            spacing: 12 * page.sf
            Label { id: confirmTitle; font.pixelSize: 15 * page.sf; color: "white" }
            Row {
                spacing: 10 * page.sf
                Button {
                    objectName: "confirmDelete"
                    text: qsTr("Delete")
                    onClicked: {
                        confirm.visible = false
                        if (confirm.action)
                            confirm.action()
                    }
                }
                Button {
                    objectName: "confirmCancel"
                    text: qsTr("Cancel")
                    onClicked: confirm.visible = false
                }
            }
        }
    }

    // The outcome of a deletion: opens, stays 2 seconds and closes; a click closes it at once.
    Rectangle {
        id: infoBar
        objectName: "certificatesInfoBar"
        property string shownText: ""
        function show(text) {
            if (closeTimer.running && text === shownText)
                return
            shownText = text
            height = Qt.binding(function() { return infoText.implicitHeight + 16 * page.sf })
            closeTimer.restart()
        }
        function hide() {
            closeTimer.stop()
            height = 0
        }
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 0
        clip: true
        color: "#3d5a74"
        Behavior on height { NumberAnimation { duration: 200 } }
        Text {
            id: infoText
            objectName: "certificatesInfoText"
            anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 8 * page.sf }
            text: infoBar.shownText
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: "white"
            font.pixelSize: 14 * page.sf
        }
        Timer {
            id: closeTimer
            interval: 2000
            onTriggered: infoBar.height = 0
        }
        MouseArea {
            anchors.fill: parent
            onClicked: infoBar.hide()
        }
    }
}
