import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// What the own AIS transponder reports beside the console's own values, refreshed every
// second, and the button that sends the own ship's static and voyage data to the AIS.
Item {
    id: page

    objectName: "aisOwnShipPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var aisModel: typeof AisModel !== "undefined" ? AisModel : null
    readonly property var vessel: (typeof Settings !== "undefined" && Settings) ? Settings.Vessel : null
    readonly property var ownShip: typeof OwnShip !== "undefined" ? OwnShip : null
    property var ais: ({})
    // The console's voyage: its destination and arrival, while a voyage is active.
    property var voyage: ({})
    property var shipTypes: ({})

    function refresh() {
        ais = aisModel ? aisModel.getAisOwnshipData() : ({})
        voyage = aisModel ? aisModel.getVoyageData() : ({})
    }
    function aisText(key, digits) {
        var v = ais[key]
        if (v === undefined || v === null || (typeof v === "number" && isNaN(v)))
            return qsTr("No data")
        return digits !== undefined && typeof v === "number" ? v.toFixed(digits) : String(v)
    }
    function consoleText(value, digits) {
        if (value === undefined || value === null || (typeof value === "number" && isNaN(value)))
            return qsTr("No data")
        return digits !== undefined && typeof value === "number" ? value.toFixed(digits) : String(value)
    }
    function vesselValue(key) { return vessel ? vessel.getSetting(key) : undefined }
    function shipTypeText(code) {
        return code === undefined ? qsTr("No data") : (shipTypes[String(code)] !== undefined ? shipTypes[String(code)]
                                                                                             : String(code))
    }
    readonly property var rows: {
        ais // dependencies
        voyage
        var position = ownShip ? ownShip.position() : undefined
        return [
            [qsTr("Position source"), aisText("src"), ""],
            [qsTr("MMSI"), aisText("mmsi"), consoleText(vesselValue(VesselSettings.MMSI))],
            [qsTr("IMO"), aisText("imo"), consoleText(vesselValue(VesselSettings.IMO))],
            [qsTr("Call sign"), aisText("callsign"), consoleText(vesselValue(VesselSettings.CALL_SIGN))],
            [qsTr("Name"), aisText("name"), consoleText(vesselValue(VesselSettings.SHIP_NAME))],
            [qsTr("LAT"), aisText("lat", 5), position && position.isValid ? position.latitude.toFixed(5) : qsTr("No data")],
            [qsTr("LON"), aisText("lon", 5), position && position.isValid ? position.longitude.toFixed(5) : qsTr("No data")],
            [qsTr("COG"), aisText("cog", 1), consoleText(ownShip ? ownShip.cog() : undefined, 1)],
            [qsTr("SOG"), aisText("sog", 1), consoleText(ownShip ? ownShip.sog() : undefined, 1)],
            [qsTr("HDG"), aisText("hdg", 1), consoleText(ownShip ? ownShip.hdg() : undefined, 1)],
            [qsTr("ROT"), aisText("rot", 1), consoleText(ownShip ? ownShip.rot() : undefined, 1)],
            [qsTr("Destination"), aisText("dest"), consoleText(voyage.dest)],
            [qsTr("ETA"), aisText("timeArrival"), consoleText(voyage.timeArrival)],
            [qsTr("Nav. status"), ais.navStatus !== undefined && aisModel
                                  ? aisModel.getNavigationalStatusString(ais.navStatus) : qsTr("No data"),
             aisModel && vesselValue(VesselSettings.NAVIGATION_STATUS) !== undefined
                 ? aisModel.getNavigationalStatusString(Number(vesselValue(VesselSettings.NAVIGATION_STATUS))) : ""],
            [qsTr("Ship type"), ais.shipType !== undefined ? shipTypeText(ais.shipType) : qsTr("No data"),
             shipTypeText(vesselValue(VesselSettings.SHIP_TYPE))],
            [qsTr("Draught"), aisText("draught", 1), consoleText(vesselValue(VesselSettings.VESSEL_DRAUGHT_CURRENT), 1)],
            [qsTr("A / B / C / D"),
             ais.ccrpA !== undefined ? [ais.ccrpA, ais.ccrpB, ais.ccrpC, ais.ccrpD].join(" / ") : qsTr("No data"),
             ownShip ? [ownShip.ccrpA(), ownShip.ccrpB(), ownShip.ccrpC(), ownShip.ccrpD()]
                           .map(function(v) { return isNaN(v) ? "-" : v.toFixed(0) }).join(" / ") : ""]
        ]
    }

    Component.onCompleted: {
        shipTypes = aisModel ? aisModel.getVisibleShipTypes() : ({})
        refresh()
    }
    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.refresh()
    }

    Flickable {
        objectName: "aisOwnShipFlick"
        anchors.fill: parent
        anchors.margins: 16 * page.sf
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 6 * page.sf

            Row {
                Text { width: 180 * page.sf; text: ""; font.pixelSize: 15 * page.sf }
                Text { width: 220 * page.sf; text: qsTr("AIS"); font.bold: true; font.pixelSize: 15 * page.sf }
                Text { width: 220 * page.sf; text: qsTr("ECDIS"); font.bold: true; font.pixelSize: 15 * page.sf }
            }
            Repeater {
                model: page.rows
                Row {
                    Text { width: 180 * page.sf; text: modelData[0]; font.pixelSize: 15 * page.sf }
                    Text { width: 220 * page.sf; text: modelData[1]; elide: Text.ElideRight; font.pixelSize: 15 * page.sf }
                    Text { width: 220 * page.sf; text: modelData[2]; elide: Text.ElideRight; font.pixelSize: 15 * page.sf }
                }
            }
            Button {
                objectName: "sendDataToAis"
                text: qsTr("Send data to AIS device")
                enabled: page.aisModel !== null
                onClicked: page.aisModel.sendDataToAisDevices()
            }
        }
    }
}
