import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The selected DSC radio-station target: its MMSI, motion, bearing, distance and position,
// and, for a vessel in distress, the blinking nature of the distress with the button that
// ends it.
Rectangle {
    id: page

    readonly property var station: sdkView.uswStationModel
    readonly property var targets: sdkView.targets
    readonly property real sf: sdkView.sf
    readonly property bool kmUnits: sdkView.ecsSettings !== null
                                    && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    property bool uswSelected: targets !== null && targets.isTargetSelected() === 2
    property var stationData: ({})
    property bool blinkOn: true
    readonly property var natures: [qsTr("Fire, explosion"), qsTr("Flood"), qsTr("Collision"), qsTr("Stranding"),
                                    qsTr("Roll, danger of overturning"), qsTr("Sinking"),
                                    qsTr("The ship is disabled and drifting"), qsTr("An unspecified disaster"),
                                    qsTr("The crew leaves the ship"), qsTr("Pirate/Armed attack"),
                                    qsTr("Person overboard"), "", qsTr("EPIRB transmission (EPIRB)")]
    readonly property int distressCode: stationData.distCode !== undefined ? Number(stationData.distCode) : -1

    function refresh() {
        stationData = station && uswSelected ? station.getSelectedTargetData() : ({})
    }
    function number(key) {
        var v = stationData[key]
        return v !== undefined && v !== null && !isNaN(v) ? Number(v) : NaN
    }
    function angle(key) {
        var v = number(key)
        if (isNaN(v))
            return qsTr("N/D")
        var text = v.toFixed(1)
        while (text.indexOf(".") < 3)
            text = "0" + text
        return text + "°"
    }
    function coordinate(key, positive, negative) {
        var v = number(key)
        if (isNaN(v))
            return qsTr("N/D")
        var a = Math.abs(v)
        var degrees = Math.floor(a)
        return degrees + "°" + ((a - degrees) * 60).toFixed(3) + "'" + (v >= 0 ? positive : negative)
    }
    readonly property var rows: {
        var sog = number("sog")
        var dist = number("dist")
        return [
            [qsTr("MMSI"), stationData.mmsi !== undefined ? String(stationData.mmsi) : qsTr("N/D")],
            [qsTr("COG"), angle("cog")],
            [qsTr("SOG"), isNaN(sog) ? qsTr("N/D") : (kmUnits ? (sog * 1.852).toFixed(1) + " " + qsTr("km/h")
                                                              : sog.toFixed(1) + " " + qsTr("kn"))],
            [qsTr("BRG"), angle("brg")],
            [qsTr("DIST"), isNaN(dist) ? qsTr("N/D") : (kmUnits ? (dist * 1.852).toFixed(2) + " " + qsTr("km")
                                                                : dist.toFixed(2) + " " + qsTr("NM"))],
            [qsTr("LAT"), coordinate("lat", "N", "S")],
            [qsTr("LON"), coordinate("lon", "E", "W")],
            [qsTr("Source:"), qsTr("DSC")]
        ]
    }

    color: styles.panelBackground
    clip: true
    Component.onCompleted: refresh()

    Connections {
        target: page.targets
        ignoreUnknownSignals: true
        function onTargetSelected(type, foid) {
            page.uswSelected = type === 2
            page.refresh()
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: page.visible && page.uswSelected
        onTriggered: page.refresh()
    }
    Timer {
        interval: 500
        repeat: true
        running: page.visible && page.distressCode !== -1
        onTriggered: page.blinkOn = !page.blinkOn
    }

    Text {
        objectName: "noUswTarget"
        anchors.centerIn: parent
        visible: !page.uswSelected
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
        visible: page.uswSelected

        Column {
            id: content
            objectName: "uswTargetPage"
            width: page.width - 16 * page.sf
            spacing: 2 * page.sf

            Text {
                text: qsTr("DSC Target")
                color: styles.textColor
                font.bold: true
                font.pixelSize: styles.fontSizeLarge * page.sf
            }
            Repeater {
                model: page.rows
                Row {
                    Text {
                        width: content.width * 0.45
                        text: modelData[0]
                        color: styles.textDisabled
                        font.pixelSize: styles.fontSizeNormal * page.sf
                    }
                    Text {
                        width: content.width * 0.55
                        text: modelData[1]
                        color: styles.textColor
                        font.pixelSize: styles.fontSizeNormal * page.sf
                    }
                }
            }
            Rectangle {
                objectName: "distressNature"
                visible: page.distressCode !== -1
                width: content.width
                height: 34 * page.sf
                radius: 3 * page.sf
                color: page.blinkOn ? styles.alarmColor : styles.panelBackgroundAlt
                Text {
                    anchors.fill: parent
                    anchors.margins: 4 * page.sf
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: page.distressCode >= 0 && page.distressCode < page.natures.length
                          ? page.natures[page.distressCode] : "SOS"
                    color: page.blinkOn ? "white" : styles.alarmColor
                    font.bold: true
                    font.pixelSize: styles.fontSizeNormal * page.sf
                }
                ToolTip.visible: natureArea.containsMouse
                ToolTip.text: page.distressCode === 9 ? qsTr("Pirate Attack/Armed robbery")
                            : (page.distressCode === 12 ? qsTr("Radiation of a distress beacon (EPIRB)")
                                                        : (page.natures[page.distressCode] || ""))
                MouseArea {
                    id: natureArea
                    anchors.fill: parent
                    hoverEnabled: true
                }
            }
            Button {
                objectName: "endDistress"
                visible: page.distressCode !== -1
                text: qsTr("End the distress?")
                onClicked: confirm.open()
            }
        }
    }

    Dialog {
        id: confirm
        anchors.centerIn: parent
        modal: true
        title: qsTr("End the distress?")
        standardButtons: Dialog.Cancel | Dialog.Apply
        Component.onCompleted: {
            var apply = standardButton(Dialog.Apply)
            if (apply)
                apply.text = qsTr("End")
        }
        onApplied: {
            if (page.station)
                page.station.stopSelectedTargetDistress()
            close()
            page.refresh()
        }
    }
}
