import QtQuick 2.15

// The heading scale of the grounding-check strip: one mark per degree of the strip's angle round
// the current course, labels at every `generalisation` degrees.
Canvas {
    id: scale

    property real currentCourse: NaN
    property real widgetAngle: 180
    property real ctsRelative: NaN
    property int generalisation: 20
    property color lineColor: "black"
    property color textColor: "black"

    visible: !isNaN(currentCourse)

    function updateGeneralisation() {
        if (isNaN(ctsRelative)) {
            return
        }
        var relative = Math.abs(ctsRelative)
        if (relative < 120) {
            generalisation = 20
        } else if (relative > 120) {
            generalisation = 40
        }
    }
    function label(angle) {
        if (angle === 0 || angle === 360) return "N"
        if (angle === 90) return "E"
        if (angle === 180) return "S"
        if (angle === 270) return "W"
        return String(angle)
    }

    onWidgetAngleChanged: {
        updateGeneralisation()
        requestPaint()
    }
    onCurrentCourseChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onLineColorChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (isNaN(currentCourse) || widgetAngle <= 0) {
            return
        }
        ctx.fillStyle = textColor
        ctx.strokeStyle = lineColor
        ctx.font = Math.max(1, Math.round(height / 2)) + "px sans-serif"
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        var count = Math.floor(widgetAngle)
        var minor = generalisation / 5
        for (var i = 0; i < count; ++i) {
            var angle = Math.floor(currentCourse - widgetAngle / 2) + i
            if (angle < 0) angle += 360
            if (angle > 360) angle -= 360
            var x = Math.floor(i * width / widgetAngle)
            if (angle % generalisation === 0) {
                ctx.fillText(label(angle), x, height * 0.4)
                ctx.fillRect(x - 2, height * 0.55, 4, height * 0.45)
            } else if (angle % minor === 0) {
                ctx.fillRect(x - 1, height * 0.6, 2, height * 0.4 - 2)
            }
        }
    }
}
