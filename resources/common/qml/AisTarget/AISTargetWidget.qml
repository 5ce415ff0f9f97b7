import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The selected AIS target's page: vessel, base station, SAR aircraft or aid to navigation by the
// target's kind, refreshed every second, and the rendezvous page of a vessel.
Rectangle {
    id: page

    readonly property var aisModel: typeof AisModel !== "undefined" ? AisModel : null
    readonly property var targets: sdkView.targets
    readonly property real sf: sdkView.sf
    readonly property bool kmUnits: sdkView.ecsSettings !== null
                                    && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    property bool aisSelected: targets !== null && targets.isTargetSelected() === 0
    // 0 vessel, 1 base station, 2 SAR aircraft, 3 AtoN, 4 rendezvous.
    property int pageIndex: 0
    property var targetData: ({})
    property var rendezvous: ({})
    property bool rendezvousFound: false

    function pageOf(kind) {
        switch (kind) {
        case 4: return 1
        case 5: return 2
        case 7:
        case 8: return 3
        default: return 0
        }
    }
    function refresh() {
        if (!aisModel || !aisSelected || pageIndex === 4)
            return
        pageIndex = pageOf(aisModel.getSelectedTargetType())
        targetData = aisModel.getSelectedTargetData()
    }
    function has(key) { return targetData[key] !== undefined && targetData[key] !== null }
    function angle(key) {
        if (!has(key) || isNaN(targetData[key]))
            return qsTr("N/D")
        var text = Number(targetData[key]).toFixed(1)
        while (text.indexOf(".") < 3)
            text = "0" + text
        return text + "°"
    }
    function distance(key) {
        if (!has(key) || isNaN(targetData[key]))
            return qsTr("N/D")
        return kmUnits ? (targetData[key] * 1.852).toFixed(2) + " " + qsTr("km") : Number(targetData[key]).toFixed(2) + " " + qsTr("NM")
    }
    function speed(key) {
        if (!has(key) || isNaN(targetData[key]))
            return qsTr("N/D")
        return kmUnits ? (targetData[key] * 1.852).toFixed(1) + " " + qsTr("km/h") : Number(targetData[key]).toFixed(1) + " " + qsTr("kn")
    }
    function text(key) { return has(key) && String(targetData[key]).length > 0 ? String(targetData[key]) : qsTr("N/D") }
    function coordinate(which) {
        if (!has("coords") || !targetData.coords.isValid)
            return qsTr("N/D")
        var value = which === "lat" ? targetData.coords.latitude : targetData.coords.longitude
        var hemisphere = which === "lat" ? (value >= 0 ? "N" : "S") : (value >= 0 ? "E" : "W")
        var a = Math.abs(value)
        var degrees = Math.floor(a)
        var minutes = ((a - degrees) * 60).toFixed(3)
        return degrees + "°" + minutes + "'" + hemisphere
    }
    // The rows of the current page: [title, text].
    readonly property var rows: {
        var r = []
        var common = function() {
            r.push([qsTr("NAME"), text("name")])
            r.push([qsTr("MMSI"), text("mmsi")])
            r.push([qsTr("LAT"), coordinate("lat")])
            r.push([qsTr("LON"), coordinate("lon")])
            r.push([qsTr("BRG"), angle("brg")])
            r.push([qsTr("DIST"), distance("dist")])
        }
        var motion = function() {
            r.push([qsTr("COG"), angle("cog")])
            r.push([qsTr("SOG"), speed("sog")])
            r.push([qsTr("HDG"), angle("hdg")])
            r.push([qsTr("ROT"), has("rot") ? Number(targetData.rot).toFixed(1) + " °/min" : qsTr("N/D")])
        }
        var accuracy = function() {
            r.push([qsTr("Accuracy"), has("acc") ? (targetData.acc ? "≤10 m" : ">10 m") : qsTr("N/D")])
            r.push([qsTr("RAIM"), has("raim") ? (targetData.raim ? qsTr("in use") : qsTr("not in use")) : qsTr("N/D")])
        }
        targetData // dependency
        switch (pageIndex) {
        case 0:
            common()
            r.push([qsTr("CALL SIGN"), text("callsign")])
            motion()
            r.push([qsTr("CPA"), distance("cpa")])
            r.push([qsTr("TCPA"), text("tcpa")])
            r.push([has("stsnam") ? targetData.stsnam : qsTr("Nav.status"), text("sts")])
            accuracy()
            break
        case 1:
            common()
            r.push([qsTr("CALL SIGN"), text("callsign")])
            accuracy()
            break
        case 2:
            common()
            motion()
            r.push([qsTr("ALT"), has("alt") ? Number(targetData.alt).toFixed(0) + " " + qsTr("m") : qsTr("N/D")])
            r.push([qsTr("ALT source"), has("altSrc") ? (targetData.altSrc === 1 ? qsTr("GNSS") : qsTr("Barometric source"))
                                                       : qsTr("N/D")])
            accuracy()
            break
        case 3:
            common()
            r.push([qsTr("Type"), text("type")])
            r.push([qsTr("AtoN"), has("virt") ? (targetData.virt ? qsTr("Virtual") : qsTr("Real")) : qsTr("N/D")])
            r.push([qsTr("Status page"), has("page") ? (targetData.page === 5 ? qsTr("Mobile AtoN, Movement")
                                                        : (targetData.page === 7 ? qsTr("Light, Racon, Health")
                                                                           : qsTr("Reserved"))) : qsTr("N/D")])
            if (has("dir")) r.push([qsTr("Direction"), text("dir")])
            if (has("mon")) r.push([qsTr("Monitoring"), text("mon")])
            if (has("racon")) r.push([qsTr("RACON"), text("racon")])
            if (has("light")) r.push([qsTr("Light"), text("light")])
            if (has("hlth")) r.push([qsTr("Health"), text("hlth")])
            accuracy()
            break
        case 4:
            r.push([qsTr("CPA"), rendezvous.CPA !== undefined ? Number(rendezvous.CPA).toFixed(2) + " " + qsTr("NM")
                                                               : qsTr("N/D")])
            r.push([qsTr("TCPA"), rendezvous.TCPA !== undefined ? rendezvous.TCPA : qsTr("N/D")])
            r.push([qsTr("Time"), rendezvous.DateTime !== undefined ? rendezvous.DateTime : qsTr("N/D")])
            r.push([qsTr("LAT"), rendezvous.LAT !== undefined ? Number(rendezvous.LAT).toFixed(5) : qsTr("N/D")])
            r.push([qsTr("LON"), rendezvous.LON !== undefined ? Number(rendezvous.LON).toFixed(5) : qsTr("N/D")])
            break
        }
        return r
    }
    readonly property var pageTitles: [qsTr("AIS vessel"), qsTr("Base station"), qsTr("SAR aircraft"),
                                       qsTr("Aid to navigation"), qsTr("Rendezvous")]

    color: styles.panelBackground
    clip: true
    Component.onCompleted: refresh()

    Connections {
        target: page.targets
        ignoreUnknownSignals: true
        function onTargetSelected(type, foid) {
            page.aisSelected = type === 0
            if (page.pageIndex === 4)
                page.pageIndex = 0
            page.refresh()
        }
    }
    Connections {
        target: page.aisModel
        ignoreUnknownSignals: true
        function onRendezvousInfoReceived(founded) {
            page.rendezvousFound = founded
            if (founded) {
                page.rendezvous = page.aisModel.getRendezvousInfo()
            } else if (page.pageIndex === 4) {
                page.pageIndex = 0
                page.refresh()
            }
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: page.visible && page.aisSelected
        onTriggered: page.refresh()
    }

    Text {
        objectName: "noAisTarget"
        anchors.centerIn: parent
        visible: !page.aisSelected
        text: qsTr("No target selected")
        color: styles.textDisabled
        font.pixelSize: styles.fontSizeNormal * page.sf
    }

    // The page scrolls when the panel is lower than its rows.
    Flickable {
        anchors.fill: parent
        anchors.margins: 8 * page.sf
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        visible: page.aisSelected

        Column {
            id: content
            objectName: "aisTargetPage"
            width: page.width - 16 * page.sf
            spacing: 2 * page.sf

            Text {
                text: page.pageTitles[page.pageIndex]
                color: styles.textColor
                font.bold: true
                font.pixelSize: styles.fontSizeLarge * page.sf
            }
            Text {
                objectName: "rendezvousWarning"
                visible: page.pageIndex === 4 && page.rendezvous.HAS_WARNING === true
                text: qsTr("The rendezvous point is in an unsafe area")
                color: styles.alarmColor
                font.pixelSize: styles.fontSizeNormal * page.sf
            }
            Repeater {
                model: page.rows
                Row {
                    width: content.width
                    Text {
                        width: content.width * 0.45
                        text: modelData[0]
                        color: styles.textDisabled
                        font.pixelSize: styles.fontSizeNormal * page.sf
                        elide: Text.ElideRight
                    }
                    Text {
                        width: content.width * 0.55
                        text: modelData[1]
                        color: styles.textColor
                        font.pixelSize: styles.fontSizeNormal * page.sf
                        elide: Text.ElideRight
                    }
                }
            }
            Flow {
                width: content.width
                spacing: 6 * page.sf
                Button {
                    text: qsTr("Details")
                    visible: page.pageIndex !== 4
                    onClicked: if (page.aisModel) page.aisModel.openTargetDetailedInfoPage()
                }
                Button {
                    objectName: "rendezvousButton"
                    text: "RDS"
                    visible: page.pageIndex === 0 && page.rendezvousFound
                    onClicked: {
                        page.rendezvous = page.aisModel.getRendezvousInfo()
                        page.pageIndex = 4
                    }
                }
                Button {
                    text: qsTr("Locate")
                    visible: page.pageIndex === 4
                    onClicked: page.aisModel.centerToRendezvous()
                }
                Button {
                    text: qsTr("Back")
                    visible: page.pageIndex === 4
                    onClicked: {
                        page.pageIndex = 0
                        page.refresh()
                    }
                }
            }
        }
    }
}
