import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import "qrc:/common/qml/LogbookWidget/Components"

// The alerts page: the alarm records, drawn on the chart on demand.
Item {
    id: page

    readonly property var pageModel: typeof LogbookAlertsModel !== "undefined" ? LogbookAlertsModel : null

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function showObjects() { pageModel.setObjectsVisibility(true) }
    function hideObjects() { pageModel.setObjectsVisibility(false) }
    // The image of a two-digit type: priority digit, then state digit.
    function iconFile(type) {
        var text = String(type)
        var priority = text.length > 0 ? text.charAt(0) : ""
        var state = text.length > 1 ? text.charAt(1) : ""
        if (priority === "0")
            return state === "0" ? "caution_normal.png" : "caution.png"
        if (priority === "3")
            return "emergency_on.png"
        var prefix = priority === "1" ? "warning_" : (priority === "2" ? "alarm_" : "")
        if (prefix === "")
            return ""
        var suffixes = ["normal.png", "transf_off.png", "ackn_off.png", "rectif_off.png", "sil_off.png", "unackn_off.png"]
        var index = Number(state)
        return (state !== "" && index >= 0 && index < suffixes.length) ? prefix + suffixes[index] : ""
    }
    function paletteFolder() {
        var palette = sdkView.palette !== undefined ? Number(sdkView.palette) : 0
        return palette === 1 ? "dusk/" : (palette === 2 ? "night/" : "day/")
    }

    Component.onCompleted: {
        logbook.titleText = qsTr("Alerts log")
        logbook.isTableWithSettings = false
        logbook.canShowObjects = true
        logbook.tableIsSplitOnPages = false
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = pageModel ? pageModel.isObjectsVisible() : false
    }
    Connections {
        target: page.pageModel
        function onBusyChanged(busy) {
            logbook.isUpdating = busy
            if (!busy)
                logbook.isQueryObjectsShowed = page.pageModel.isObjectsVisible()
        }
        function onSelectRow(row) { table.selectAndCentre(row) }
    }

    LogbookTable {
        id: table
        objectName: "LogbookAlertsTable"
        anchors.fill: parent
        model: page.pageModel
        LogbookTableColumn { title: "UTC"; role: "utcRole"; width: 70 * sdkView.sf; firstColumn: true }
        LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 70 * sdkView.sf }
        LogbookTableColumn { title: "LAT"; role: "latRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "LON"; role: "lonRole"; width: 100 * sdkView.sf }
        C1.TableViewColumn {
            title: "TYPE"; role: "typeRole"; width: 50 * sdkView.sf
            delegate: Image {
                fillMode: Image.PreserveAspectFit
                height: 24 * sdkView.sf
                source: {
                    var file = page.iconFile(styleData.value)
                    return file === "" ? "" : "qrc:/common/images/AlertsList/" + page.paletteFolder() + file
                }
            }
        }
        LogbookTableColumn { title: "CAT."; role: "categoryRole"; width: 50 * sdkView.sf }
        LogbookTableColumn { title: "ID"; role: "idRole"; width: 80 * sdkView.sf }
        LogbookTableColumn { title: "ALERT"; role: "descrRole"; width: 350 * sdkView.sf }
        C1.TableViewColumn {
            width: 30 * sdkView.sf
            delegate: Button {
                text: "\u2316"
                enabled: logbook.isQueryObjectsShowed
                onClicked: page.pageModel.centerByAlarm(styleData.row)
            }
        }
    }
}
