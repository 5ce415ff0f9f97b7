import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The vessel's registration for the AIS: its navigational status and its ship and cargo type,
// chosen from the texts of the chart engine's vessel dictionary.
Item {
    id: page

    objectName: "registrationPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var aisModel: typeof AisModel !== "undefined" ? AisModel : null
    readonly property var vessel: (typeof Settings !== "undefined" && Settings) ? Settings.Vessel : null
    // [code, text] pairs.
    property var statuses: []
    property var shipTypes: []

    function indexOf(list, code) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i][0] === code)
                return i
        }
        return -1
    }
    Component.onCompleted: {
        var s = []
        // Up to the first status without a text.
        for (var code = 0; aisModel && code < 20; ++code) {
            var text = aisModel.getNavigationalStatusString(code)
            if (text.length === 0)
                break
            s.push([code, text])
        }
        statuses = s
        var types = aisModel ? aisModel.getVisibleShipTypes() : ({})
        var t = []
        for (var key in types)
            t.push([Number(key), key + " - " + types[key]])
        t.sort(function(a, b) { return a[0] - b[0] })
        shipTypes = t
        if (vessel) {
            statusBox.currentIndex = indexOf(statuses, Number(vessel.getSetting(VesselSettings.NAVIGATION_STATUS)))
            typeBox.currentIndex = indexOf(shipTypes, Number(vessel.getSetting(VesselSettings.SHIP_TYPE)))
        }
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        spacing: 12 * page.sf

        Row {
            spacing: 12 * page.sf
            Text {
                width: 180 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Navigational status")
                font.pixelSize: 15 * page.sf
            }
            ComboBox {
                id: statusBox
                objectName: "registrationNavStatus"
                width: 420 * page.sf
                model: page.statuses.map(function(s) { return s[1] })
                enabled: page.vessel !== null
                onActivated: page.vessel.setSetting(VesselSettings.NAVIGATION_STATUS, page.statuses[index][0], true)
            }
        }
        Row {
            spacing: 12 * page.sf
            Text {
                width: 180 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Vessel type")
                font.pixelSize: 15 * page.sf
            }
            ComboBox {
                id: typeBox
                objectName: "registrationShipType"
                width: 420 * page.sf
                model: page.shipTypes.map(function(s) { return s[1] })
                enabled: page.vessel !== null
                onActivated: page.vessel.setSetting(VesselSettings.SHIP_TYPE, page.shipTypes[index][0], true)
            }
        }
    }
}
