import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The grounding check's settings: the safety values in force, how the check is drawn, how far
// it looks ahead and how wide, and its alerts.
Item {
    id: page

    objectName: "groundCheckSettingsPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var gcSettings: (typeof Settings !== "undefined" && Settings) ? Settings.GroundingCheck : null
    readonly property var ukc: typeof UKCManager !== "undefined" ? UKCManager : null
    readonly property var gcModel: typeof GroundCheckModel !== "undefined" ? GroundCheckModel : null
    readonly property int fontSize: 15 * sf
    property int catzocIndex: gcModel ? gcModel.catzoc() : 6

    function value(key) { return gcSettings ? gcSettings.getSetting(key) : undefined }
    function store(key, v) { if (gcSettings) gcSettings.setSetting(key, v) }
    function metres(v) { return isNaN(v) ? qsTr("N/D") : Number(v).toFixed(1) + " " + qsTr("m") }
    function catzocText(index) {
        switch (index) {
        case 1: return "CATZOC=1.Survey category ZOC A1. RMS 5m + 5% depth"
        case 2: return "CATZOC=2.Survey category ZOC A2. RMS 20m"
        case 3: return "CATZOC=3.Survey category ZOC B. RMS 50m"
        case 4: return "CATZOC=4.Survey category ZOC C. RMS 500m"
        case 5: return "CATZOC=5.Survey category ZOC D. RMS > 500m"
        case 6: return "CATZOC=6.Survey category ZOC U. RMS N/D"
        default: return "CATZOC=N/D.Survey category ZOC N/D. RMS N/D"
        }
    }
    function openFilter() {
        var model = typeof SettingsModel !== "undefined" ? SettingsModel : null
        if (model) {
            model.changeNode("GcFilter")
        }
    }

    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.catzocIndex = page.gcModel ? page.gcModel.catzoc() : 6
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32 * page.sf
        clip: true

        Column {
            id: column
            x: 16 * page.sf
            y: 16 * page.sf
            spacing: 10 * page.sf

            Row {
                spacing: 24 * page.sf
                Repeater {
                    model: [
                        { title: qsTr("Safety contour"), v: page.ukc ? page.ukc.safetyContour : NaN },
                        { title: qsTr("Safety depth"), v: page.ukc ? page.ukc.safetyDepth : NaN },
                        { title: qsTr("Safety height"), v: page.ukc ? page.ukc.safetyHeight : NaN }
                    ]
                    Text { text: modelData.title + ": " + page.metres(modelData.v); font.pixelSize: page.fontSize }
                }
            }

            Text { text: qsTr("Hazards presentation settings"); font.pixelSize: page.fontSize; font.bold: true }
            CheckBox {
                objectName: "gcDrawZone"
                text: qsTr("Draw safety zone")
                checked: page.value(GroundingCheckSettings.DRAW_CHECK_ZONE) === true
                onToggled: page.store(GroundingCheckSettings.DRAW_CHECK_ZONE, checked)
            }
            CheckBox {
                objectName: "gcDrawSector"
                text: qsTr("Draw sector")
                checked: page.value(GroundingCheckSettings.DRAW_SECTOR) === true
                onToggled: page.store(GroundingCheckSettings.DRAW_SECTOR, checked)
            }
            Button {
                objectName: "gcFilterButton"
                text: qsTr("Set objects filter")
                onClicked: page.openFilter()
            }
            Row {
                spacing: 12 * page.sf
                RadioButton {
                    id: byTime
                    objectName: "gcByTime"
                    text: qsTr("Detection time")
                    checked: Number(page.value(GroundingCheckSettings.DISTANCE_TYPE)) === 0
                    onToggled: if (checked) page.store(GroundingCheckSettings.DISTANCE_TYPE, 0)
                }
                RadioButton {
                    objectName: "gcByRange"
                    text: qsTr("Detection range")
                    checked: !byTime.checked
                    onToggled: if (checked) page.store(GroundingCheckSettings.DISTANCE_TYPE, 1)
                }
            }
            Row {
                spacing: 12 * page.sf
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: byTime.checked ? qsTr("min") : qsTr("NM")
                    font.pixelSize: page.fontSize
                }
                // Tenths: 0.1 to 60 minutes, or 0 to 24 nautical miles.
                SpinBox {
                    objectName: "gcDistanceValue"
                    editable: true
                    from: byTime.checked ? 1 : 0
                    to: byTime.checked ? 600 : 240
                    value: Math.round(10 * Number(page.value(byTime.checked ? GroundingCheckSettings.DISTANCE_TIME_VALUE
                                                                            : GroundingCheckSettings.DISTANCE_LENGTH_VALUE)))
                    textFromValue: function(v) { return (v / 10).toFixed(1) }
                    valueFromText: function(t) { return Math.round(Number(t) * 10) }
                    onValueModified: page.store(byTime.checked ? GroundingCheckSettings.DISTANCE_TIME_VALUE
                                                               : GroundingCheckSettings.DISTANCE_LENGTH_VALUE, value / 10)
                }
            }
            Row {
                spacing: 12 * page.sf
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Sector angle"); font.pixelSize: page.fontSize }
                SpinBox {
                    id: sectorAngle
                    objectName: "gcSectorAngle"
                    from: 0
                    to: 70
                    value: Math.round(Number(page.value(GroundingCheckSettings.GUARD_ZONE_ANGLE)))
                    onValueModified: page.store(GroundingCheckSettings.GUARD_ZONE_ANGLE, value)
                }
                Canvas {
                    width: 40 * page.sf
                    height: 40 * page.sf
                    property real angle: sectorAngle.value
                    onAngleChanged: requestPaint()
                    onPaint: {
                        var ctx = getContext("2d")
                        ctx.reset()
                        var half = angle / 2 * Math.PI / 180
                        ctx.fillStyle = "#806f9fd0"
                        ctx.beginPath()
                        ctx.moveTo(width / 2, height)
                        ctx.arc(width / 2, height, height, -Math.PI / 2 - half, -Math.PI / 2 + half)
                        ctx.closePath()
                        ctx.fill()
                    }
                }
            }

            Text { text: qsTr("Grounding alerts"); font.pixelSize: page.fontSize; font.bold: true }
            CheckBox {
                objectName: "gcDrawBeams"
                text: qsTr("Draw alert limits")
                checked: page.value(GroundingCheckSettings.DRAW_ALERT_BEAMS) === true
                onToggled: page.store(GroundingCheckSettings.DRAW_ALERT_BEAMS, checked)
            }
            Row {
                spacing: 12 * page.sf
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("Alert priority:"); font.pixelSize: page.fontSize }
                RadioButton {
                    id: warningPriority
                    objectName: "gcPriorityWarning"
                    text: qsTr("Warning")
                    checked: Number(page.value(GroundingCheckSettings.ALERT_PRIORITY)) === 0
                    onToggled: if (checked) page.store(GroundingCheckSettings.ALERT_PRIORITY, 0)
                }
                RadioButton {
                    objectName: "gcPriorityCaution"
                    text: qsTr("Caution")
                    checked: !warningPriority.checked
                    onToggled: if (checked) page.store(GroundingCheckSettings.ALERT_PRIORITY, 1)
                }
            }
            CheckBox {
                id: useCatzoc
                objectName: "gcUseCatzoc"
                text: qsTr("Account the ENC accuracy")
                checked: page.value(GroundingCheckSettings.ALERT_USE_CATZOC) === true
                onToggled: {
                    page.store(GroundingCheckSettings.ALERT_USE_CATZOC, checked)
                    if (!checked) {
                        manualInput.checked = false
                        page.store(GroundingCheckSettings.ALERT_USE_CATZOC_MANUAL_INPUT, false)
                    }
                }
            }
            Text { objectName: "gcCatzoc"; text: page.catzocText(page.catzocIndex); font.pixelSize: page.fontSize }
            Row {
                spacing: 12 * page.sf
                CheckBox {
                    id: manualInput
                    objectName: "gcManualInput"
                    text: qsTr("Manual Input")
                    enabled: useCatzoc.checked
                    checked: page.value(GroundingCheckSettings.ALERT_USE_CATZOC_MANUAL_INPUT) === true
                    onToggled: page.store(GroundingCheckSettings.ALERT_USE_CATZOC_MANUAL_INPUT, checked)
                }
                SpinBox {
                    objectName: "gcManualValue"
                    enabled: manualInput.checked
                    from: 0
                    to: 500
                    value: Math.round(Number(page.value(GroundingCheckSettings.ALERT_CATZOC_MANUAL_INPUT_VALUE)))
                    onValueModified: page.store(GroundingCheckSettings.ALERT_CATZOC_MANUAL_INPUT_VALUE, value)
                }
                Text { anchors.verticalCenter: parent.verticalCenter; text: qsTr("m"); font.pixelSize: page.fontSize }
            }
            Text {
                text: qsTr("Attention!\nIt is possible that the accuracy encoded in the chart is too large.\nCheck it if necessary, and set the correct value manually")
                font.pixelSize: page.fontSize
                color: "#c04000"
            }
        }
    }
}
