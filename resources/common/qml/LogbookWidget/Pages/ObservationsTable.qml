import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/LogbookWidget/Components"

// The observations page: the logged position fixes; a double click opens the lines of one.
Item {
    id: page

    readonly property var pageModel: typeof LogbookObservationsModel !== "undefined" ? LogbookObservationsModel : null
    readonly property bool kmh: sdkView.ecsSettings
                                && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 0
    // Metres when the small-distance unit is 1, cables otherwise.
    readonly property bool metres: sdkView.ecsSettings
                                   && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_SMALL_DISTANCE)) === 1

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function showObjects() { pageModel.setObjectsVisibility(true) }
    function hideObjects() { pageModel.setObjectsVisibility(false) }
    function back() { lops.visible = false }
    function degreesText(value) {
        return value === undefined || Number(value) === -1 ? qsTr("N/D") : Number(value).toFixed(1)
    }
    function speedText(value) {
        if (value === undefined || Number(value) === -1)
            return qsTr("N/D")
        return (kmh ? Number(value) * 1.852 : Number(value)).toFixed(1)
    }
    // The record holds the misclosure in nautical miles: 1 NM = 1852 m = 10 cbl.
    function misclosureText(value) {
        if (!value || value.length !== 2)
            return qsTr("N/D")
        var bearing = Number(value[0]) === -1 ? qsTr("N/D") : Number(value[0]).toFixed(1)
        var distance = qsTr("N/D")
        if (Number(value[1]) !== -1)
            distance = metres ? (Number(value[1]) * 1852).toFixed(0) : (Number(value[1]) * 10).toFixed(1)
        return bearing + " - " + distance + " " + (metres ? qsTr("m") : qsTr("cbl"))
    }

    Component.onCompleted: {
        logbook.titleText = qsTr("Observations log")
        logbook.isTableWithSettings = false
        logbook.canShowObjects = true
        logbook.tableIsSplitOnPages = false
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = pageModel ? pageModel.isObjectsVisible() : false
    }
    Component.onDestruction: {
        if (pageModel)
            pageModel.clear()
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
        objectName: "LogbookObservationsTable"
        anchors.fill: parent
        model: page.pageModel
        headerTooltips: ({ 0: sdkView.tooltipText("UTC"), 1: sdkView.tooltipText("LAMBDA") })
        onDoubleClicked: {
            table.selectAndCentre(row)
            if (page.pageModel && page.pageModel.loadLOPs(row)) {
                logbook.state = "LOPS"
                lops.visible = true
            }
        }
        LogbookTableColumn { title: "Time"; role: "timeRole"; width: 70 * sdkView.sf; firstColumn: true }
        LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 60 * sdkView.sf }
        LogbookTableColumn { title: "LAT"; role: "latRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "LON"; role: "lonRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "GNSS mode"; role: "modeIndicatorRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "HDOP"; role: "hdopRole"; width: 60 * sdkView.sf }
        LogbookTableColumn {
            title: "COG (°)"; role: "cogRole"; width: 70 * sdkView.sf
            delegate: Text { text: page.degreesText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn {
            title: page.kmh ? "SOG (km/h)" : "SOG (kn)"; role: "sogRole"; width: 90 * sdkView.sf
            delegate: Text { text: page.speedText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn {
            title: page.kmh ? "STW (km/h)" : "STW (kn)"; role: "stwRole"; width: 90 * sdkView.sf
            delegate: Text { text: page.speedText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn {
            title: "HDG (°)"; role: "hdgRole"; width: 70 * sdkView.sf
            delegate: Text { text: page.degreesText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn { title: "ENC"; role: "encRole"; width: 90 * sdkView.sf }
        LogbookTableColumn { title: "LAT obs."; role: "observedLatRole"; width: 100 * sdkView.sf }
        LogbookTableColumn { title: "LON obs."; role: "observedLonRole"; width: 100 * sdkView.sf }
        LogbookTableColumn {
            title: "Misclosure"; role: "discrepancyRole"; width: 130 * sdkView.sf
            delegate: Text { objectName: "ObservationMisclosure"; text: page.misclosureText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn { title: "Status"; role: "applyStatusRole"; width: 100 * sdkView.sf }
    }

    LOPsTable {
        id: lops
        anchors.fill: parent
        visible: false
    }
}
