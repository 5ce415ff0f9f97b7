import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The route exchange with the other stations: the routes received from them, which the
// navigator receives into the route table or rejects, and the routes sent to them with the
// answers that came back.
Item {
    id: page

    objectName: "routesTransferPage"

    readonly property var transfer: typeof RoutesTransferModel !== "undefined" ? RoutesTransferModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles
    readonly property bool receivedPage: transfer ? transfer.isReceivedPage : true
    property int currentRow: -1
    // Bumped on every change of the rows' data, so that the bindings that read a row's status
    // are evaluated again.
    property int revision: 0
    readonly property bool canDecide: {
        revision
        return receivedPage && transfer !== null && currentRow >= 0 && currentRow < rows.count
                && Number(statusOf(currentRow)) === 0
    }

    readonly property var columns: [
        { title: qsTr("NAME"), width: 220 },
        { title: qsTr("VERSION"), width: 90 },
        { title: qsTr("DATE CHANGE"), width: 170 },
        { title: receivedPage ? qsTr("SENDER") : qsTr("RECEIVER"), width: 120 },
        { title: qsTr("STATUS"), width: 140 },
        { title: receivedPage ? qsTr("RECEIVED") : qsTr("SENT"), width: 170 },
        { title: "", width: 44 }
    ]

    function statusText(status) {
        switch (Number(status)) {
        case 0: return qsTr("Waiting")
        case 1: return qsTr("Received")
        case 2: return qsTr("Reject")
        case 3: return qsTr("Not compatible")
        case 4: return qsTr("Error")
        case 5: return qsTr("No responce")
        default: return qsTr("N/D")
        }
    }
    function statusOf(row) {
        return transfer.data(transfer.index(row, 0), 262)
    }
    function showPage(received) {
        currentRow = -1
        if (transfer)
            transfer.setIsReceivedPage(received)
    }
    function receiveRoute() {
        var row = currentRow
        var existing = transfer.isRouteExistInSystem(row)
        if (existing === "") {
            transfer.acceptRoute(row)
            return
        }
        conflictDialog.row = row
        conflictDialog.existingUid = existing
        conflictDialog.open()
    }

    Connections {
        target: page.transfer
        ignoreUnknownSignals: true
        function onRowsInserted(parent, first, last) {
            if (page.currentRow >= 0)
                page.currentRow += last - first + 1
            // An open conflict dialog decides for the route it was opened for, wherever it moved.
            if (conflictDialog.visible && conflictDialog.row >= first)
                conflictDialog.row += last - first + 1
        }
        function onRowsRemoved() {
            page.currentRow = -1
        }
        function onModelReset() {
            page.currentRow = -1
        }
        function onDataChanged() {
            page.revision += 1
        }
    }

    Text {
        id: title
        objectName: "transferTitle"
        x: 10 * page.sf
        height: 30 * page.sf
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Routes exchange")
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    Row {
        id: selector
        objectName: "transferPageSelector"
        anchors.top: title.bottom
        x: 10 * page.sf
        spacing: 4 * page.sf
        enabled: !conflictDialog.visible
        Button {
            objectName: "receivedPageButton"
            text: qsTr("RECEIVED")
            checkable: true
            checked: page.receivedPage
            onClicked: page.showPage(true)
        }
        Button {
            objectName: "sentPageButton"
            text: qsTr("SENT")
            checkable: true
            checked: !page.receivedPage
            onClicked: page.showPage(false)
        }
    }

    Item {
        id: table
        objectName: "transferTable"
        enabled: !conflictDialog.visible
        anchors.top: selector.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 4 * page.sf
        clip: true

        Row {
            id: header
            height: 30 * page.sf
            Repeater {
                model: page.columns.length
                Rectangle {
                    width: page.columns[index].width * page.sf
                    height: header.height
                    color: styles.panelBackgroundAlt
                    border.color: styles.lineColor
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: page.columns[index].title
                        font.pixelSize: 14 * page.sf
                        font.bold: true
                        color: styles.textColor
                        elide: Text.ElideRight
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "transferRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.transfer

            delegate: Rectangle {
                id: rowItem
                readonly property bool selected: index === page.currentRow
                objectName: "transferRow_" + index
                width: rows.width
                height: 32 * page.sf
                color: selected ? styles.highlight : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.currentRow = index
                }
                Row {
                    height: parent.height
                    RoutesListColumnDelegate {
                        objectName: "transferName"
                        width: page.columns[0].width * page.sf
                        height: parent.height
                        selected: rowItem.selected
                        text: (page.receivedPage && model.IsMonitoredRole ? "(M) " : "") + model.RouteNameRole
                    }
                    RoutesListColumnDelegate { width: page.columns[1].width * page.sf; height: parent.height; selected: rowItem.selected; text: model.RouteVersionRole }
                    RoutesListColumnDelegate { width: page.columns[2].width * page.sf; height: parent.height; selected: rowItem.selected; text: model.RouteTimeChangedRole }
                    RoutesListColumnDelegate {
                        width: page.columns[3].width * page.sf
                        height: parent.height
                        selected: rowItem.selected
                        text: page.receivedPage ? model.SenderNameRole : model.ReceiverNameRole
                    }
                    RoutesListColumnDelegate {
                        objectName: "transferStatus"
                        width: page.columns[4].width * page.sf
                        height: parent.height
                        selected: rowItem.selected
                        text: page.statusText(model.StatusRole)
                    }
                    RoutesListColumnDelegate {
                        width: page.columns[5].width * page.sf
                        height: parent.height
                        selected: rowItem.selected
                        text: page.receivedPage ? model.TimeReceivedRole : model.TimeSentRole
                    }
                    Item {
                        width: page.columns[6].width * page.sf
                        height: parent.height
                        Button {
                            objectName: "transferDeleteButton"
                            anchors.centerIn: parent
                            width: 36 * page.sf
                            height: 26 * page.sf
                            text: "\u2716"
                            onClicked: page.transfer.removeRoute(index)
                        }
                    }
                }
            }
        }
    }

    Row {
        id: controls
        objectName: "transferControls"
        enabled: !conflictDialog.visible
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "receiveRouteButton"
            visible: page.receivedPage
            enabled: page.canDecide
            text: qsTr("Receive route")
            onClicked: page.receiveRoute()
        }
        Button {
            objectName: "rejectRouteButton"
            visible: page.receivedPage
            enabled: page.canDecide
            text: qsTr("Reject route")
            onClicked: page.transfer.rejectRoute(page.currentRow)
        }
        Button {
            objectName: "clearTableButton"
            enabled: rows.count > 0
            text: qsTr("Clear table")
            onClicked: {
                page.currentRow = -1
                page.transfer.removeAllRoutes()
            }
        }
        Button {
            objectName: "transferBackButton"
            text: qsTr("Back")
            onClicked: {
                if (page.listModel)
                    page.listModel.setWidgetMode(0)
            }
        }
    }

    BaseDialog {
        id: conflictDialog
        objectName: "routeExistsDialog"
        // Over the whole window, which it blocks while it is open.
        parent: Overlay.overlay
        property int row: -1
        property string existingUid: ""
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("The route already exist.\nSave?")
        applyVisible: false
        cancelText: qsTr("Cancel")
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12 * page.sf
            DialogButton {
                objectName: "overwriteButton"
                text: qsTr("Overwrite")
                sf: page.sf
                styles: page.pageStyles
                onClicked: {
                    conflictDialog.close()
                    page.transfer.acceptRoute(conflictDialog.row, conflictDialog.existingUid, 1)
                }
            }
            DialogButton {
                objectName: "saveWithNewNameButton"
                text: qsTr("Save with a new name")
                sf: page.sf
                styles: page.pageStyles
                onClicked: {
                    conflictDialog.close()
                    page.transfer.acceptRoute(conflictDialog.row, conflictDialog.existingUid, 2)
                }
            }
        }
    }
}
