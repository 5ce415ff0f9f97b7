import QtQuick 2.15

// The heading scale of the grounding-check strip: one mark per degree of the strip's angle round
// the current course, labels at every `generalisation` degrees. Where a label would be wider
// than the room between two labels (the narrow side panel), only every second, third, ... label
// is written, and when even the widest spacing is too narrow the font shrinks. No label is
// written under the course text in the middle (`centreReserve` pixels wide).
Canvas {
    id: scale

    property real currentCourse: NaN
    property real widgetAngle: 180
    property real ctsRelative: NaN
    property int generalisation: 20
    property color lineColor: "black"
    property color textColor: "black"
    // The width kept free of labels round the middle, where the strip writes the course.
    property real centreReserve: 0

    // The font the labels are written with when there is room for it.
    readonly property int basePixelSize: Math.max(1, Math.round(height / 2))
    readonly property real pixelsPerDegree: widgetAngle > 0 ? width / widgetAngle : 0
    // Free space kept between two neighbouring labels.
    readonly property real labelGap: Math.max(2, Math.round(height / 8))
    readonly property var labelLayout: chooseLayout(labelMetrics.advanceWidth, basePixelSize, pixelsPerDegree,
                                                    generalisation, labelGap)
    // Degrees between two written labels, their font size and the width of the widest of them.
    readonly property int labelStep: labelLayout.step
    readonly property int labelPixelSize: labelLayout.size
    readonly property real labelWidth: labelLayout.width
    // The scale depends on the course only through the whole degree it starts at: a course that
    // moves within it, as it does from fix to fix, leaves the painted scale as it is.
    readonly property real firstDegree: isNaN(currentCourse) ? -1000 : Math.floor(currentCourse - widgetAngle / 2)

    visible: !isNaN(currentCourse)

    // The widest label the scale can write: three digits (the letters are narrower).
    TextMetrics {
        id: labelMetrics
        font.family: "sans-serif"
        font.pixelSize: scale.basePixelSize
        text: "000"
    }

    // Multiples of the generalisation that divide the circle, so that the labels stay evenly
    // spaced across north.
    function candidateSteps(base) {
        var steps = []
        for (var k = 1; k * base <= 360; ++k) {
            if (360 % (k * base) === 0) {
                steps.push(k * base)
            }
        }
        return steps.length > 0 ? steps : [360]
    }
    function chooseLayout(widest, size, perDegree, base, gap) {
        var steps = candidateSteps(base > 0 ? base : 20)
        for (var i = 0; i < steps.length; ++i) {
            if (widest + gap <= steps[i] * perDegree) {
                return { step: steps[i], size: size, width: widest }
            }
        }
        // Not even the widest spacing holds the label: a smaller font for the widest spacing.
        var step = steps[steps.length - 1]
        var room = Math.max(0, step * perDegree - gap)
        var smaller = widest > 0 ? Math.max(1, Math.floor(size * room / widest)) : size
        return { step: step, size: Math.min(size, smaller), width: widest * Math.min(size, smaller) / size }
    }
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
    onFirstDegreeChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()
    onLineColorChanged: requestPaint()
    onLabelLayoutChanged: requestPaint()
    onCentreReserveChanged: requestPaint()

    onPaint: {
        var ctx = getContext("2d")
        ctx.reset()
        if (isNaN(currentCourse) || widgetAngle <= 0) {
            return
        }
        ctx.fillStyle = textColor
        ctx.strokeStyle = lineColor
        ctx.font = labelPixelSize + "px sans-serif"
        ctx.textAlign = "center"
        ctx.textBaseline = "middle"
        var count = Math.floor(widgetAngle)
        var minor = generalisation / 5
        // A label's centre keeps this far from the middle.
        var keepOff = centreReserve > 0 ? centreReserve / 2 + labelWidth / 2 + labelGap : 0
        for (var i = 0; i < count; ++i) {
            var angle = Math.floor(currentCourse - widgetAngle / 2) + i
            if (angle < 0) angle += 360
            if (angle > 360) angle -= 360
            var x = Math.floor(i * width / widgetAngle)
            if (angle % generalisation === 0) {
                if (angle % labelStep === 0 && Math.abs(x - width / 2) >= keepOff) {
                    ctx.fillText(label(angle), x, height * 0.4)
                }
                ctx.fillRect(x - 2, height * 0.55, 4, height * 0.45)
            } else if (angle % minor === 0) {
                ctx.fillRect(x - 1, height * 0.6, 2, height * 0.4 - 2)
            }
        }
    }
}
