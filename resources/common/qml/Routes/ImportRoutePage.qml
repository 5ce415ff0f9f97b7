import QtQuick 2.15
import QtQuick.Controls 2.15

// Route files on the mounted media: "Find routes" searches them, "Import" stores the chosen
// file as a route. While a search runs the list and every button wait for it.
Item {
    id: page

    objectName: "importRoutePage"

    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    // The search's list, copied only when it changes: the model announces it again on every
    // poll, and a re-bound list would lose the navigator's choice.
    property var paths: []
    property int selectedRow: -1
    // A page opened again while a search runs starts without the search state.
    property bool searching: false

    function takePaths(list) {
        var next = list ? list.slice() : []
        if (JSON.stringify(next) === JSON.stringify(paths))
            return
        var chosen = selectedRow >= 0 && selectedRow < paths.length ? paths[selectedRow] : ""
        paths = next
        selectedRow = chosen !== "" ? next.indexOf(chosen) : -1
    }
    function leave() {
        var model = listModel
        model.setWidgetMode(0)
        model.btnCancelScanRoutesClicked()
    }

    Component.onCompleted: takePaths(listModel ? listModel.importRoutePathes : [])

    Connections {
        target: page.listModel
        ignoreUnknownSignals: true
        function onImportRoutePathesChanged(importRoutePathes) { page.takePaths(importRoutePathes) }
        function onStartImportRoutesSearching() { page.searching = true }
        function onStopImportRoutesSearching() { page.searching = false }
    }

    Text {
        id: title
        objectName: "importTitle"
        x: 10 * page.sf
        height: 30 * page.sf
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Route import")
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    ListView {
        id: list
        objectName: "importRouteList"
        enabled: !page.searching
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 6 * page.sf
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.paths
        delegate: Rectangle {
            objectName: "importRouteLine_" + index
            width: list.width
            height: 32 * page.sf
            color: index === page.selectedRow ? styles.highlight
                                              : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)
            Text {
                anchors.fill: parent
                anchors.leftMargin: 8 * page.sf
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                text: modelData
                color: styles.textColor
                font.pixelSize: 14 * page.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.selectedRow = index
            }
        }

        BusyIndicator {
            objectName: "importBusy"
            anchors.centerIn: parent
            running: page.searching
            visible: running
        }
    }

    Row {
        id: controls
        objectName: "importControls"
        enabled: !page.searching
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "findRoutesButton"
            text: qsTr("Find routes")
            onClicked: page.listModel.btnScanRoutesClicked()
        }
        Button {
            objectName: "importRouteButton"
            text: qsTr("Import")
            enabled: page.selectedRow >= 0
            onClicked: page.listModel.btnImportRouteClicked(page.selectedRow)
        }
        Button {
            objectName: "importCancelButton"
            text: qsTr("Cancel")
            onClicked: page.leave()
        }
    }
}
