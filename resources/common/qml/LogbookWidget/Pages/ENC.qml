import QtQuick 2.15
import "qrc:/common/qml/LogbookWidget/Components"

// The ENC page: the chart cells in use under the own ship.
Item {
    id: page

    readonly property var pageModel: typeof LogbookENCModel !== "undefined" ? LogbookENCModel : null

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function isObjectsShow() { return pageModel ? pageModel.isObjectsVisible() : false }
    function showObjects() { pageModel.setObjectsVisibility(true) }
    function hideObjects() { pageModel.setObjectsVisibility(false) }

    Component.onCompleted: {
        logbook.titleText = qsTr("ENC log")
        logbook.isTableWithSettings = false
        logbook.canShowObjects = false
        logbook.tableIsSplitOnPages = false
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = isObjectsShow()
    }
    Connections {
        target: page.pageModel
        function onBusyChanged(busy) {
            logbook.isUpdating = busy
            if (!busy)
                logbook.isQueryObjectsShowed = page.isObjectsShow()
        }
        function onSelectRow(row) { table.selectAndCentre(row) }
    }

    LogbookTable {
        id: table
        objectName: "LogbookENCsTable"
        anchors.fill: parent
        model: page.pageModel
        LogbookTableColumn { title: "UTC"; role: "timeRole"; width: 70 * sdkView.sf; firstColumn: true }
        LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 70 * sdkView.sf }
        LogbookTableColumn { title: "LAT"; role: "latRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "LON"; role: "lonRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "NAME"; role: "nameRole"; width: 110 * sdkView.sf }
        LogbookTableColumn { title: "ISSUE DATE"; role: "mapReleaseDateRole"; width: 140 * sdkView.sf }
        LogbookTableColumn { title: "Edition No"; role: "numberEditionRole"; width: 140 * sdkView.sf }
        LogbookTableColumn { title: "Update No"; role: "numberReleaseRole"; width: 110 * sdkView.sf }
        LogbookTableColumn { title: "Update date"; role: "dateReleaseRole"; width: 160 * sdkView.sf }
    }
}
