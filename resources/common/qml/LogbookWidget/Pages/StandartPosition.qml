import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3
import "qrc:/common/qml/LogbookWidget/Components"

// The track page: the own ship's track with its column settings and the distance dialog.
Item {
    id: page

    readonly property var pageModel: typeof LogbookTrackModel !== "undefined" ? LogbookTrackModel : null
    readonly property var columns: pageModel ? pageModel.visibilityColumns : ({})
    readonly property bool kmh: sdkView.ecsSettings
                                && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 0

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function showObjects() { pageModel.setObjectsVisibility(true) }
    function hideObjects() { pageModel.setObjectsVisibility(false) }
    function showSettings() { stack.currentIndex = 1 }
    function hideSettings() { stack.currentIndex = 0 }
    function shown(key) { return columns[key] === true }
    function speedText(value) {
        if (value === undefined || value === -1)
            return qsTr("N/D")
        return kmh ? (Number(value) * 1.852).toFixed(2) : Number(value).toFixed(2)
    }

    Component.onCompleted: {
        logbook.titleText = qsTr("Track")
        logbook.isTableWithSettings = true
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
        function onTrackDistanceCalculated(distance) {
            var kmUnits = sdkView.ecsSettings && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
            distanceDialog.title = qsTr("Selected track distance") + ": "
                    + (kmUnits ? (distance * 1.852).toFixed(2) + " km" : distance.toFixed(2) + " NM")
            distanceDialog.open()
        }
    }

    StackLayout {
        id: stack
        anchors.fill: parent
        LogbookListTable {
            id: table
            objectName: "LogbookTrackTable"
            model: page.pageModel
            LogbookTableColumn { title: "UTC"; role: "timeRole"; width: 70 * sdkView.sf; firstColumn: true }
            LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 70 * sdkView.sf }
            LogbookTableColumn { title: "LAT"; role: "latRole"; width: 100 * sdkView.sf }
            LogbookTableColumn { title: "LON"; role: "lonRole"; width: 100 * sdkView.sf }
            LogbookTableColumn { title: "NAV MODE"; role: "navModeRole"; width: 100 * sdkView.sf; visible: page.shown("cbNavMode") }
            LogbookTableColumn { title: "HDOP"; role: "hdopRole"; width: 50 * sdkView.sf; visible: page.shown("cbHDOP") }
            LogbookTableColumn { title: "COG (°)"; role: "cogRole"; width: 50 * sdkView.sf; visible: page.shown("cbCOG") }
            LogbookTableColumn {
                title: page.kmh ? "SOG (km/h)" : "SOG (kn)"; role: "speedRole"; width: 100 * sdkView.sf
                visible: page.shown("cbSOG"); format: page.speedText; demiBold: false
            }
            LogbookTableColumn {
                title: page.kmh ? "STW (km/h)" : "STW (kn)"; role: "stwRole"; width: 100 * sdkView.sf
                visible: page.shown("cbStw"); format: page.speedText; demiBold: false
            }
            LogbookTableColumn { title: "HDG (°)"; role: "hdgRole"; width: 50 * sdkView.sf; visible: page.shown("cbHDG") }
            LogbookTableColumn { title: "RPM (r/min"; role: "bladeRotationRole"; width: 170 * sdkView.sf; visible: page.shown("cbBladeRotation") }
            LogbookTableColumn { title: "Pitch of VPP"; role: "bladeReversalRole"; width: 170 * sdkView.sf; visible: page.shown("cbBladeReversal") }
            LogbookTableColumn { title: "ROT"; role: "rotRole"; width: 160 * sdkView.sf; visible: page.shown("cbRotRole") }
            LogbookTableColumn { title: "DEPTH"; role: "dptRole"; width: 40 * sdkView.sf; visible: page.shown("cbDpt") }
            LogbookTableColumn { title: "RMS (m)"; role: "rmsRole"; width: 35 * sdkView.sf; visible: page.shown("cbRms") }
            LogbookTableColumn { title: "CRC"; role: "crcRole"; width: 80 * sdkView.sf; visible: false }
        }
        Flow {
            spacing: 8 * sdkView.sf
            padding: 8 * sdkView.sf
            Repeater {
                model: [
                    ["Nav mode", "cbNavMode"], ["HDOP", "cbHDOP"], ["COG", "cbCOG"], ["Speed", "cbSOG"],
                    ["STW", "cbStw"], ["Heading", "cbHDG"], ["RPM", "cbBladeRotation"],
                    ["Pitch of VPP", "cbBladeReversal"], ["ROT", "cbRotRole"], ["Depth from transducer", "cbDpt"],
                    ["RMS", "cbRms"], ["Show timestamps", "cbTimeMarks"]
                ]
                CheckBox {
                    text: qsTranslate("StandartPosition", modelData[0])
                    checked: page.shown(modelData[1])
                    onClicked: page.pageModel.setVisibilityColumn(modelData[1], checked)
                }
            }
        }
    }

    Dialog {
        id: distanceDialog
        objectName: "LogbookDistanceDialog"
        anchors.centerIn: parent
        modal: true
        standardButtons: Dialog.Ok
    }
}
