import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The time of the console: its time zone, the time last received from the GNSS and the clock
// set from it.
Item {
    id: page

    objectName: "unitsPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var time: typeof TimeSettingModel !== "undefined" ? TimeSettingModel : null

    // Zones of the form region/city, by region.
    function zonesByRegion() {
        var regions = {}
        var ids = page.time ? page.time.timeZoneIds() : []
        for (var i = 0; i < ids.length; ++i) {
            var parts = ids[i].split("/")
            if (parts.length !== 2)
                continue
            if (!regions[parts[0]])
                regions[parts[0]] = []
            regions[parts[0]].push(parts[1])
        }
        return regions
    }
    function refresh() {
        if (!page.time)
            return
        zoneText.text = page.time.getCurrentTimeZone() + " (" + page.time.getCurrentTimeZoneDescription() + ")"
        gnssText.text = page.time.getGnssTime()
    }

    Component.onCompleted: {
        refresh()
        syncBox.checked = page.time ? page.time.isSyncGnssTime5secsDiff() : false
    }
    Timer {
        interval: 1000; repeat: true; running: page.visible
        onTriggered: page.refresh()
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12 * page.sf
        spacing: 8 * page.sf

        Row {
            spacing: 10 * page.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Time zone:")
                font.pixelSize: 15 * page.sf
            }
            Text {
                id: zoneText
                objectName: "timeZoneText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 15 * page.sf
            }
            Button {
                objectName: "changeZoneButton"
                text: qsTr("Change")
                font.pixelSize: 15 * page.sf
                enabled: page.time !== null
                onClicked: zoneDialog.open()
            }
        }
        Row {
            spacing: 10 * page.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("GNSS time:")
                font.pixelSize: 15 * page.sf
            }
            Text {
                id: gnssText
                objectName: "gnssTimeText"
                anchors.verticalCenter: parent.verticalCenter
                font.pixelSize: 15 * page.sf
            }
            Button {
                objectName: "synchronizeButton"
                text: qsTr("Set the clock from GNSS")
                font.pixelSize: 15 * page.sf
                enabled: page.time !== null
                onClicked: page.time.synchronizeGNSSTime()
            }
        }
        CheckBox {
            id: syncBox
            objectName: "syncGnssBox"
            text: qsTr("Set the clock from GNSS when it is more than 5 s off")
            font.pixelSize: 15 * page.sf
            enabled: page.time !== null
            onToggled: page.time.setSyncGnssTime5secsDiff(checked)
        }
    }

    BaseDialog {
        id: zoneDialog
        objectName: "zoneDialog"
        sf: page.sf
        title: qsTr("Time zone")
        property var regions: ({})
        applyEnabled: regionBox.currentIndex >= 0 && cityBox.currentIndex >= 0
        onVisibleChanged: {
            if (!visible)
                return
            regions = page.zonesByRegion()
            regionBox.model = Object.keys(regions).sort()
            var current = page.time ? page.time.getCurrentTimeZone().split("/") : []
            regionBox.currentIndex = current.length === 2 ? regionBox.find(current[0]) : 0
            cityBox.currentIndex = current.length === 2 ? cityBox.find(current[1]) : 0
        }
        onApplied: {
            page.time.changeTimeZone(regionBox.currentText + "/" + cityBox.currentText)
            close()
        }
        ComboBox {
            id: regionBox
            objectName: "regionBox"
            width: parent.width
        }
        ComboBox {
            id: cityBox
            objectName: "cityBox"
            width: parent.width
            model: regionBox.currentIndex >= 0 ? zoneDialog.regions[regionBox.currentText] : []
        }
    }
}
