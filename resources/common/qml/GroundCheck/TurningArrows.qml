import QtQuick 2.15

// Five arrows announcing a turn; while running, one of them is red in turn, moving every 100 ms.
Row {
    id: arrows

    property bool pointsRight: true
    property bool running: false
    property color arrowColor: "black"
    property color activeColor: "red"
    property int active: -1
    property real arrowSize: 12

    spacing: 1

    function start() {
        active = 0
        running = true
    }
    function stop() {
        running = false
        active = -1
    }

    Timer {
        interval: 100
        repeat: true
        running: arrows.running && arrows.visible
        onTriggered: arrows.active = (arrows.active + 1) % 5
    }

    Repeater {
        model: 5
        Text {
            // The first arrow is the one nearest the strip's centre.
            readonly property int position: arrows.pointsRight ? index : 4 - index
            text: arrows.pointsRight ? "\u25B6" : "\u25C0"
            font.pixelSize: arrows.arrowSize
            color: arrows.running && arrows.active === position ? arrows.activeColor : arrows.arrowColor
        }
    }
}
