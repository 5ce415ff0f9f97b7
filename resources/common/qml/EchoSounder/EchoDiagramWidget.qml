import QtQuick 2.15
import Charts 1.0
import vlm.settings 1.3

// The echo-sounder panel: the current depth in the chosen reference, the water temperature and
// the time, the range and reference selectors, and the echogram of the last 15 minutes with its
// clearance and control lines. The control line can be dragged to set the control depth.
Rectangle {
    id: panel

    objectName: "echoDiagramWidget"

    readonly property var model: typeof EchoSounderDiagramModel !== "undefined" ? EchoSounderDiagramModel : null
    readonly property var echoSettings: (typeof Settings !== "undefined" && Settings) ? Settings.Echo : null
    readonly property real sf: sdkView.sf
    // 15 minutes at 5 pixels a second, scrolled inside the curve area.
    readonly property int historySeconds: 900
    readonly property int multiplier: 5
    readonly property int bottomIndent: Math.round(22 * sf)
    readonly property var scales: [5, 10, 20, 50, 100, 200]
    readonly property var references: [qsTr("Waterline"), qsTr("Transducer"), qsTr("Keel")]
    property int depthScale: 20
    property string timeText: ""
    property bool ready: false

    function depthText(value) {
        return (value === undefined || isNaN(value)) ? qsTr("N/D") : Number(value).toFixed(2)
    }
    function temperatureText(value) {
        return (value === undefined || isNaN(value)) ? qsTr("N/D") : Number(value).toFixed(1) + " °C"
    }
    function readScale() {
        var value = echoSettings ? Number(echoSettings.getSetting(EchoSettings.CURRENT_SCALE)) : NaN
        depthScale = (isFinite(value) && value > 0) ? value : 20
    }
    // The height of a depth in the curve area: its top is the surface.
    function lineY(depth) {
        return depth * (curve.height - bottomIndent) / depthScale
    }
    function lineShown(enabled, depth) {
        return enabled === true && !isNaN(depth) && depth >= 0 && depth <= depthScale
    }
    function setScale(value) {
        if (echoSettings)
            echoSettings.setSetting(EchoSettings.CURRENT_SCALE, value)
    }
    function refreshTime() {
        timeText = Qt.formatTime(new Date(), "hh:mm:ss")
    }

    color: styles.panelBackground
    clip: true

    Component.onCompleted: {
        readScale()
        refreshTime()
        if (model) {
            chart.setModel(model)
            model.getInitData(chart.width, curve.height, bottomIndent, depthScale, multiplier)
        }
        curve.contentX = Math.max(0, curve.contentWidth - curve.width)
        ready = true
    }
    Component.onDestruction: chart.setModel(null)

    Connections {
        target: panel.echoSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            if (setting === EchoSettings.CURRENT_SCALE) {
                panel.readScale()
                if (panel.model)
                    panel.model.onDepthScaleChanged(panel.depthScale)
            }
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: panel.visible && panel.model !== null
        onTriggered: {
            panel.refreshTime()
            panel.model.onDataUpdate()
        }
    }

    Column {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 4 * panel.sf
        spacing: 3 * panel.sf

        Item {
            width: parent.width
            height: depthValue.implicitHeight
            Text {
                id: depthValue
                objectName: "echoCurrentDepth"
                anchors.left: parent.left
                text: panel.depthText(panel.model ? panel.model.currentDepth : NaN)
                color: styles.textColor
                font.pixelSize: 22 * panel.sf
                font.bold: true
            }
            Text {
                anchors.left: depthValue.right
                anchors.leftMargin: 3 * panel.sf
                anchors.baseline: depthValue.baseline
                text: qsTr("m")
                color: styles.textColor
                font.pixelSize: 13 * panel.sf
            }
            Text {
                objectName: "echoTime"
                anchors.right: parent.right
                anchors.baseline: depthValue.baseline
                text: panel.timeText
                color: styles.textColor
                font.pixelSize: 12 * panel.sf
            }
        }
        Text {
            objectName: "echoTemperature"
            text: qsTr("Water temp.") + " " + panel.temperatureText(panel.model ? panel.model.temperature : NaN)
            color: styles.textColor
            font.pixelSize: 12 * panel.sf
        }
        Flow {
            width: parent.width
            spacing: 2 * panel.sf
            Repeater {
                model: panel.scales
                Rectangle {
                    objectName: "echoScale" + modelData
                    width: scaleText.implicitWidth + 8 * panel.sf
                    height: 20 * panel.sf
                    radius: 2 * panel.sf
                    color: panel.depthScale === modelData ? styles.buttonPressed : styles.buttonBackground
                    border.color: styles.buttonBorder
                    Text {
                        id: scaleText
                        anchors.centerIn: parent
                        text: modelData
                        color: styles.textColor
                        font.pixelSize: 11 * panel.sf
                    }
                    MouseArea { anchors.fill: parent; onClicked: panel.setScale(modelData) }
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 2 * panel.sf
            Repeater {
                model: panel.references
                Rectangle {
                    objectName: "echoReference" + index
                    width: referenceText.implicitWidth + 8 * panel.sf
                    height: 20 * panel.sf
                    radius: 2 * panel.sf
                    color: panel.model && panel.model.depthType === index ? styles.buttonPressed : styles.buttonBackground
                    border.color: styles.buttonBorder
                    Text {
                        id: referenceText
                        anchors.centerIn: parent
                        text: modelData
                        color: styles.textColor
                        font.pixelSize: 11 * panel.sf
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: if (panel.model) panel.model.depthType = index
                    }
                }
            }
        }
    }

    Flickable {
        id: curve
        objectName: "echoCurve"
        anchors.top: header.bottom
        anchors.topMargin: 4 * panel.sf
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: panel.historySeconds * panel.multiplier
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        onContentXChanged: if (panel.ready && panel.model) panel.model.onContentXChanged(Math.round(contentX + width))
        onHeightChanged: if (panel.ready && panel.model) panel.model.onHeightChanged(Math.round(height))
        onWidthChanged: if (panel.ready) contentX = Math.max(0, contentWidth - width)

        ChartDrawer {
            id: chart
            objectName: "echoChart"
            width: curve.contentWidth
            height: curve.height
            fillColor: styles.panelBackground
            chartFillType: ChartDrawer.HORIZONTAL_DOWN
            chartFillColor: Qt.rgba(0.55, 0.42, 0.25, 0.55)
            lineWidth: 2
            pointType: ChartDrawer.DASH
            pointSize: 3
            font.pixelSize: 10 * panel.sf
            axisX.visible: true
            axisX.color: styles.textColor
            axisX.labelsColor: styles.textColor
            axisX.position: ChartAxis.CUSTOM
            axisX.labelsPosition: ChartAxis.HORIZ_LOWER_SIDE
            axisY.visible: true
            axisY.color: styles.textColor
            axisY.labelsColor: styles.textColor
            axisY.position: ChartAxis.CUSTOM
            axisY.labelsPosition: ChartAxis.HORIZ_LOWER_SIDE
            axisY.labelOffset: 0
            grid.visible: true
            grid.color: styles.lineColor
            grid.lineType: ChartGrid.DASHED
            grid.gridType: ChartGrid.FULL_GRID
            grid.gradationHor: 1
            grid.gradationVer: 1
        }
    }

    // The warning lines stand over the visible part of the curve, not scrolled with it.
    Rectangle {
        objectName: "echoClearanceLine"
        visible: panel.model !== null && panel.lineShown(panel.model.clearenceEnabled, panel.model.clearenceLineDepth)
        x: curve.x
        y: curve.y + panel.lineY(panel.model ? panel.model.clearenceLineDepth : 0)
        width: curve.width
        height: Math.max(1, 2 * panel.sf)
        color: styles.alarmColor
    }
    Rectangle {
        id: controlLine
        objectName: "echoControlLine"
        property real dragDepth: NaN
        readonly property real depth: isNaN(dragDepth) ? (panel.model ? panel.model.controlLineDepth : NaN) : dragDepth
        visible: panel.model !== null && panel.lineShown(panel.model.controlDepthEnabled, depth)
        x: curve.x
        y: curve.y + panel.lineY(isNaN(depth) ? 0 : depth)
        width: curve.width
        height: Math.max(1, 2 * panel.sf)
        color: styles.warningColor

        MouseArea {
            anchors.fill: parent
            anchors.topMargin: -8 * panel.sf
            anchors.bottomMargin: -8 * panel.sf
            cursorShape: Qt.SizeVerCursor
            preventStealing: true
            function depthAt(mouseY) {
                var inCurve = mapToItem(curve, 0, mouseY).y
                var depth = inCurve * panel.depthScale / (curve.height - panel.bottomIndent)
                return Math.round(Math.min(panel.depthScale, Math.max(0, depth)) * 10) / 10
            }
            onPositionChanged: if (pressed) controlLine.dragDepth = depthAt(mouse.y)
            onReleased: {
                var depth = depthAt(mouse.y)
                controlLine.dragDepth = NaN
                if (panel.echoSettings)
                    panel.echoSettings.setSetting(EchoSettings.ALARMS_DEPTH_CONTROL_DEPTH, depth)
            }
        }
    }
}
