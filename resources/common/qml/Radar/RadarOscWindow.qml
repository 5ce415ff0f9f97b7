import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import RadarOscillogram 1.0

// The oscillogram of the edited radar: one line of video samples, or the four lines of the
// RPU processor, drawn as they arrive. The operator moves and resizes the window within the
// chart area, to the left of the side panel, between a sixth and a third of its height.
Rectangle {
    id: window

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    property string firstLabel: qsTr("Video channel")
    property string secondLabel: qsTr("RPU")
    property bool rpuHardware: false
    property bool selectorVisible: true
    readonly property bool rpuChosen: secondChannel.checked
    // The samples drawn: one line, or four of equal length.
    property var lines: []
    readonly property real areaWidth: parent ? parent.width - (typeof rightLayout !== "undefined" && rightLayout
                                                               && rightLayout.visible ? rightLayout.width : 0) : 0
    readonly property real areaHeight: parent ? parent.height : 0
    readonly property var colours: ["#00ff40", "#ffd000", "#ff4040", "#40a0ff"]
    readonly property int frames: canvas.frames
    property bool placed: false

    function show() {
        if (!selectorVisible)
            firstChannel.checked = true
        lines = []
        if (!placed) {
            // First shown: a quarter of the chart's height, under its top bar.
            width = Math.min(640, areaWidth * 0.5)
            height = areaHeight / 4
            x = 60
            y = 40
            placed = true
        }
        visible = true
        keepInside()
    }
    function keepInside() {
        if (!placed || areaWidth <= 0 || areaHeight <= 0)
            return
        height = Math.max(areaHeight / 6, Math.min(areaHeight / 3, height))
        width = Math.max(200, Math.min(areaWidth, width))
        x = Math.max(0, Math.min(areaWidth - width, x))
        y = Math.max(0, Math.min(areaHeight - height, y))
    }
    function take(samples) {
        if (!samples)
            return
        if (rpuChosen) {
            var n = Math.floor(samples.length / 4)
            var four = []
            for (var l = 0; l < 4; ++l)
                four.push(samples.slice(l * n, (l + 1) * n))
            lines = four
        } else {
            lines = [samples]
        }
    }

    objectName: "windowOsc"
    visible: false
    color: "#e4e8ec"
    border.color: "#8a96a3"
    width: 520
    height: 200
    onAreaHeightChanged: keepInside()
    onAreaWidthChanged: keepInside()

    Connections {
        target: window.model
        ignoreUnknownSignals: true
        enabled: window.visible
        function onInfoChanged(radarId, key, value) {
            if (!window.model || radarId !== window.model.getEditingRadarIndex())
                return
            if (!window.rpuChosen && key === RadarSettings.OscillogramData)
                window.take(window.model.getOscillogramm())
            else if (window.rpuChosen && key === RadarSettings.OscillogramDataRPU)
                window.take(window.model.getOscillogrammRPU())
        }
    }

    Item {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 28
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 8
            text: qsTr("Oscillogram")
            color: "#101418"
            font.pixelSize: 14
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            drag.target: window
            drag.minimumX: 0
            drag.maximumX: window.areaWidth - window.width
            drag.minimumY: 0
            drag.maximumY: window.areaHeight - window.height
        }
        Button {
            objectName: "oscCloseButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 24
            text: "\u2715"
            onClicked: window.visible = false
        }
    }
    Row {
        id: controls
        anchors.top: titleBar.bottom
        x: 8
        spacing: 8
        height: window.selectorVisible ? 30 : 0
        visible: window.selectorVisible
        RadioButton {
            id: firstChannel
            objectName: "oscFirstChannel"
            text: window.firstLabel
            checked: true
        }
        RadioButton {
            id: secondChannel
            objectName: "oscSecondChannel"
            text: window.secondLabel
        }
        ComboBox {
            objectName: "oscillographBox"
            visible: window.rpuHardware && window.rpuChosen
            width: 150
            model: [qsTr("Whole line"), qsTr("Started 256")]
            currentIndex: window.model && window.model.getSetting(RadarSettings.RPU_REG14_oscill_nearzone) === true ? 1 : 0
            onActivated: function(index) {
                if (window.model)
                    window.model.setSetting(RadarSettings.RPU_REG14_oscill_nearzone, index === 1)
            }
        }
    }
    RadarOscillogramItem {
        id: canvas
        objectName: "oscCanvas"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: controls.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 4
        // Samples beyond the scale are cut at the edges, as the window's frame holds them.
        clip: true
        background: "black"
        colours: window.colours
        lines: window.lines
    }
    // The corner the operator resizes by.
    MouseArea {
        width: 16
        height: 16
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        cursorShape: Qt.SizeFDiagCursor
        property point start
        onPressed: function(mouse) { start = Qt.point(mouse.x, mouse.y) }
        onPositionChanged: function(mouse) {
            window.width = Math.max(200, Math.min(window.areaWidth - window.x, window.width + mouse.x - start.x))
            window.height = Math.max(window.areaHeight / 6,
                                     Math.min(Math.min(window.areaHeight / 3, window.areaHeight - window.y),
                                              window.height + mouse.y - start.y))
        }
    }
}
