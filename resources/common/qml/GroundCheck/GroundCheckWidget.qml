import QtQuick 2.15
import GroundCheckWidgetPainter 1.0

// The grounding-check strip: the heading scale round the course of the last check, the part
// outside the guard zone shaded, the hazards found ahead (alarm colour in the manoeuvre zone,
// warning colour beside it), the course to steer of the active voyage and the announcement of
// the next turn.
Rectangle {
    id: strip

    objectName: "groundCheckWidget"

    readonly property var gcModel: typeof GroundCheckModel !== "undefined" ? GroundCheckModel : null
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var theme: typeof styles !== "undefined" ? styles : null
    readonly property real widgetAngle: gcModel ? gcModel.widgetScanAngle : 180
    readonly property real scanAngle: gcModel ? gcModel.scanZoneAngle : 0
    readonly property real course: gcModel ? gcModel.currentCourse : NaN
    readonly property real ctsRelative: gcModel ? gcModel.ctsRelativeHdg : NaN
    // Without a course the marker has no place on the scale.
    readonly property bool showCts: gcModel !== null && gcModel.isVoyaging && !isNaN(gcModel.cts)
                                    && !isNaN(ctsRelative) && !isNaN(course)
    readonly property real ctsX: width / 2 + ctsRelative * width / widgetAngle
    readonly property real shadeWidth: Math.max(0, (widgetAngle - scanAngle) / 2 * width / widgetAngle)

    implicitHeight: 35 * sf
    color: theme ? theme.panelBackground : "#e4e8ec"
    clip: true

    function hideArrows() {
        leftArrows.visible = false
        rightArrows.visible = false
        leftArrows.stop()
        rightArrows.stop()
    }
    function showArrows(start) {
        var right = ctsRelative > 0
        var arrows = right ? rightArrows : leftArrows
        var other = right ? leftArrows : rightArrows
        other.visible = false
        arrows.visible = true
        if (start) {
            arrows.start()
        }
    }

    CanvasCompas {
        id: compass
        objectName: "groundCheckScale"
        anchors.fill: parent
        currentCourse: strip.course
        widgetAngle: strip.widgetAngle
        ctsRelative: strip.showCts ? strip.ctsRelative : NaN
        lineColor: strip.theme ? strip.theme.lineColor : "black"
        textColor: strip.theme ? strip.theme.textColor : "black"
        centreReserve: courseText.visible ? courseText.implicitWidth : 0
    }

    GroundCheckWidgetPainter {
        id: painter
        objectName: "groundCheckPainter"
        anchors.fill: parent
        alarmColor: strip.theme ? strip.theme.alarmColor : "red"
        warningColor: strip.theme ? strip.theme.warningColor : "orange"
        pointHazardWidth: Math.max(1, Math.round(4 * strip.sf))
    }

    Connections {
        target: strip.gcModel
        ignoreUnknownSignals: true
        function onNewHazards() { painter.update() }
        function onPrepareToTurn() { strip.showArrows(false) }
        function onIsTurningChanged(turning) {
            if (turning) {
                strip.showArrows(true)
            } else {
                strip.hideArrows()
            }
        }
        function onCtsChanged(value) {
            if (!strip.gcModel.isTurning) {
                strip.hideArrows()
            }
        }
        function onIsVoyagingChanged(voyaging) {
            if (!voyaging) {
                strip.hideArrows()
            }
        }
    }

    // Outside the guard zone.
    Rectangle {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: strip.shadeWidth
        color: strip.theme ? strip.theme.dimColor : "black"
        opacity: 0.5
        visible: !isNaN(strip.course)
    }
    Rectangle {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: strip.shadeWidth
        color: strip.theme ? strip.theme.dimColor : "black"
        opacity: 0.5
        visible: !isNaN(strip.course)
    }

    Text {
        id: courseText
        objectName: "groundCheckCourse"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        text: isNaN(strip.course) ? qsTr("n/d") : strip.course.toFixed(1) + "\u00B0"
        color: strip.theme ? strip.theme.textColor : "black"
        font.pixelSize: Math.max(1, Math.round(strip.height / 3))
        font.bold: true
    }

    // The course to steer; at the edge, blinking, when it lies outside the strip.
    Item {
        id: ctsMarker
        objectName: "groundCheckCts"
        readonly property bool outside: strip.ctsX < 0 || strip.ctsX > strip.width
        visible: strip.showCts
        x: Math.min(Math.max(strip.ctsX, 0), strip.width) - width / 2
        width: ctsText.implicitWidth
        height: strip.height

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            text: strip.ctsRelative >= 0 ? "\u25B6" : "\u25C0"
            color: strip.theme ? strip.theme.highlight : "blue"
            font.pixelSize: Math.max(1, Math.round(strip.height / 3))
        }
        Text {
            id: ctsText
            anchors.top: parent.top
            text: strip.gcModel && !isNaN(strip.gcModel.cts) ? strip.gcModel.cts.toFixed(1) + "\u00B0" : ""
            color: strip.theme ? strip.theme.highlight : "blue"
            font.pixelSize: Math.max(1, Math.round(strip.height / 3))
        }
        SequentialAnimation on opacity {
            running: ctsMarker.outside && ctsMarker.visible
            loops: Animation.Infinite
            onRunningChanged: if (!running) ctsMarker.opacity = 1
            NumberAnimation { from: 0; to: 1; duration: 1000 }
        }
    }

    TurningArrows {
        id: leftArrows
        objectName: "groundCheckArrowsLeft"
        anchors.left: parent.left
        anchors.leftMargin: 4 * strip.sf
        anchors.verticalCenter: parent.verticalCenter
        pointsRight: false
        visible: false
        arrowSize: Math.max(1, Math.round(strip.height / 3))
        arrowColor: strip.theme ? strip.theme.iconColor : "black"
        activeColor: strip.theme ? strip.theme.alarmColor : "red"
    }
    TurningArrows {
        id: rightArrows
        objectName: "groundCheckArrowsRight"
        anchors.right: parent.right
        anchors.rightMargin: 4 * strip.sf
        anchors.verticalCenter: parent.verticalCenter
        pointsRight: true
        visible: false
        arrowSize: Math.max(1, Math.round(strip.height / 3))
        arrowColor: strip.theme ? strip.theme.iconColor : "black"
        activeColor: strip.theme ? strip.theme.alarmColor : "red"
    }
}
