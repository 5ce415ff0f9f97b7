import QtQuick 2.15
import "qrc:/common/qml/Components"

// The routes page: the page of the route list's widget mode (the route table until the
// other route pages exist), and the information line of the route pages.
Item {
    id: widget

    objectName: "routesWidget"

    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    // The row chosen for the export to a medium; the export page reads it.
    // The route the export page exports, by uid: rows move when routes come and go.
    property string exportUid: ""

    function pageFor(mode) {
        if (mode === 1) return "qrc:/common/qml/Routes/RoutePlaningPage.qml"
        if (mode === 2) return "qrc:/common/qml/Routes/ImportRoutePage.qml"
        if (mode === 3) return "qrc:/common/qml/Routes/ExportRoutePage.qml"
        if (mode === 4) return "qrc:/common/qml/Routes/RouteEncPage.qml"
        if (mode === 5) return "qrc:/common/qml/Routes/RoutesCheckSettings.qml"
        if (mode === 6) return "qrc:/common/qml/Routes/RouteDangerList.qml"
        if (mode === 7) return "qrc:/common/qml/Routes/RouteEventMarksPage.qml"
        if (mode === 8) return "qrc:/common/qml/Routes/RoutesTransferPage.qml"
        if (mode === 9) return "qrc:/common/qml/Routes/RoutePrintPage.qml"
        if (mode === 10) return "qrc:/common/qml/Routes/RoutePrintSettingsPage.qml"
        if (mode === 11) return "qrc:/common/qml/Routes/RoutesSchedulePage.qml"
        // Every mode without a page of its own shows the table.
        return "qrc:/common/qml/Routes/RoutesTablePage.qml"
    }
    function showInfo(text) {
        infoLine.show(text)
    }

    onVisibleChanged: {
        if (!visible && editModel && editModel.btnShowDangersClicked)
            editModel.btnShowDangersClicked(-1)
    }

    Loader {
        id: page
        objectName: "routesPageLoader"
        anchors.fill: parent
        source: widget.pageFor(widget.listModel ? widget.listModel.widgetMode : 0)
    }

    Connections {
        target: widget.listModel
        ignoreUnknownSignals: true
        function onShowInfo(info) {
            widget.showInfo(info)
        }
    }

    ShowInfoTarne {
        id: infoLine
        objectName: "routesInfoLine"
        duration: 3000
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * sdkView.sf
        z: 10
    }
}
