import QtQuick 2.15

// The heading scale of the grounding-check strip: one mark per degree of the strip's angle round
// the current course, labels at every `generalisation` degrees. Where a label would be wider
// than the room between two labels (the narrow side panel), only every second, third, ... label
// is written, and when even the widest spacing is too narrow the font shrinks. No label is
// written under the course text in the middle (`centreReserve` pixels wide).
//
// The course moves on every check, a whole degree at a time in a turn, and a canvas repainted
// for each would be drawn and sent to the graphics card anew each time. So the pictures are
// painted once per layout (size, angle, generalisation, font, colour) and a course change only
// moves them: the marks repeat every `generalisation` degrees, so one picture of the strip's
// degrees and one period more slides under the clipped scale; each label of the circle is a
// small picture of its own, placed at its degree and hidden under the course text.
Item {
    id: headingScale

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
    // moves within it, as it does from fix to fix, leaves the scale where it is.
    readonly property real firstDegree: isNaN(currentCourse) ? -1000 : Math.floor(currentCourse - widgetAngle / 2)

    // The whole degrees the scale shows, from the first one on.
    readonly property int degreeCount: widgetAngle > 0 ? Math.floor(widgetAngle) : 0
    // Where the first degree stands in the period of the marks, which is the generalisation.
    readonly property int markPhase: generalisation > 0
                                     ? ((firstDegree % generalisation) + generalisation) % generalisation : 0
    // A label's centre keeps this far from the middle.
    readonly property real keepOff: centreReserve > 0 ? centreReserve / 2 + labelWidth / 2 + labelGap : 0
    // Labels of one turn of the circle; a strip wider than the circle shows some of them twice.
    readonly property int labelsPerTurn: labelStep > 0 ? Math.max(1, Math.round(360 / labelStep)) : 1
    readonly property int labelTurns: Math.max(1, Math.ceil(degreeCount / 360))
    // Half the width of a label's picture: the widest label and room for the glyphs' overhang.
    readonly property int labelHalfWidth: Math.ceil(labelWidth / 2) + Math.ceil(labelPixelSize / 2) + 2
    // The marks' picture starts this far left of its first mark, so that the mark is whole.
    readonly property int markMargin: 3

    visible: !isNaN(currentCourse)
    clip: true

    // The widest label the scale can write: three digits (the letters are narrower).
    TextMetrics {
        id: labelMetrics
        font.family: "sans-serif"
        font.pixelSize: headingScale.basePixelSize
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
    // The whole pixel of the marks' picture at `degrees` from its start.
    function pictureX(degrees) {
        return widgetAngle > 0 ? Math.floor(degrees * width / widgetAngle) : 0
    }
    // The whole pixel on the scale of the mark `ahead` degrees after the first degree.
    function markX(ahead) {
        return pictureX(markPhase + ahead) - pictureX(markPhase)
    }

    onWidgetAngleChanged: updateGeneralisation()

    // The marks end with the strip's last whole degree, as the picture goes on past it.
    Item {
        id: markWindow
        width: Math.max(0, Math.min(headingScale.width, headingScale.markX(headingScale.degreeCount - 1) + 2))
        height: headingScale.height
        clip: true

        // The marks of the strip's degrees and one period more, the picture's first degree being
        // a multiple of the generalisation.
        Canvas {
            id: marks
            objectName: "groundCheckScaleMarks"
            x: -headingScale.pictureX(headingScale.markPhase) - headingScale.markMargin
            width: headingScale.widgetAngle > 0
                   ? headingScale.pictureX(headingScale.degreeCount + headingScale.generalisation)
                     + 2 * headingScale.markMargin
                   : 0
            height: headingScale.height

            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            Connections {
                target: headingScale
                function onWidthChanged() { marks.requestPaint() }
                function onWidgetAngleChanged() { marks.requestPaint() }
                function onGeneralisationChanged() { marks.requestPaint() }
                function onTextColorChanged() { marks.requestPaint() }
                function onLineColorChanged() { marks.requestPaint() }
            }

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                if (headingScale.widgetAngle <= 0 || headingScale.generalisation <= 0) {
                    return
                }
                ctx.fillStyle = headingScale.textColor
                var h = height
                var count = headingScale.degreeCount + headingScale.generalisation
                var minor = headingScale.generalisation / 5
                for (var degree = 0; degree < count; ++degree) {
                    var x = headingScale.pictureX(degree) + headingScale.markMargin
                    if (degree % headingScale.generalisation === 0) {
                        ctx.fillRect(x - 2, h * 0.55, 4, h * 0.45)
                    } else if (degree % minor === 0) {
                        ctx.fillRect(x - 1, h * 0.6, 2, h * 0.4 - 2)
                    }
                }
            }
        }
    }

    // One label per labelled degree of the circle, painted once and moved with the course.
    Repeater {
        id: labels
        model: headingScale.labelsPerTurn * headingScale.labelTurns

        Canvas {
            id: labelPicture
            objectName: "groundCheckScaleLabel" + index

            readonly property int angle: (index % headingScale.labelsPerTurn) * headingScale.labelStep
            readonly property string text: headingScale.label(angle)
            // Degrees from the scale's first degree to this label.
            readonly property int ahead: ((angle - headingScale.firstDegree) % 360 + 360) % 360
                                         + Math.floor(index / headingScale.labelsPerTurn) * 360
            readonly property int centre: headingScale.markX(ahead)
            readonly property bool shown: ahead < headingScale.degreeCount && headingScale.generalisation > 0
                                          && angle % headingScale.generalisation === 0
                                          && Math.abs(centre - headingScale.width / 2) >= headingScale.keepOff

            x: centre - headingScale.labelHalfWidth
            width: 2 * headingScale.labelHalfWidth
            height: headingScale.height
            // Hidden by opacity, so that a label coming into view shows the picture it has.
            opacity: shown ? 1 : 0

            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onTextChanged: requestPaint()
            Connections {
                target: headingScale
                function onLabelPixelSizeChanged() { labelPicture.requestPaint() }
                function onTextColorChanged() { labelPicture.requestPaint() }
            }

            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = headingScale.textColor
                ctx.font = headingScale.labelPixelSize + "px sans-serif"
                ctx.textAlign = "center"
                ctx.textBaseline = "middle"
                ctx.fillText(text, headingScale.labelHalfWidth, height * 0.4)
            }
        }
    }
}
