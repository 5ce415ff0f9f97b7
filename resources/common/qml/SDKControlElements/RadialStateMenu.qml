import QtQuick 2.15

// The ring of chart-tool buttons that opens where the user right-clicks or holds a finger on
// the chart. `buttons` lists the state values offered; choosing one emits `selectedState`.
Item {
    id: menu

    property var buttons: []
    property real maxHeight: 230 * sdkView.sf
    property int currentStateType: -1
    property string paletteName: "Day"
    readonly property var iconNames: ({
        1: "touch_cross", 4: "touch_measure", 5: "touch_zoom", 6: "touch_frame",
        7: "touch_lens", 8: "touch_cursor_marker", 10: "touch_cursor_geo", 14: "touch_arpa"
    })
    // The buttons that have an icon, in list order.
    readonly property var shownButtons: buttons.filter(function(type) { return iconNames[type] !== undefined })
    property bool opening: false

    signal selectedState(int selectedStateType)

    function iconPath(type, pressed) {
        return "qrc:/common/images/CursorIcons/" + paletteName + "/" + iconNames[type] + (pressed ? "_press.png" : ".png")
    }
    function openInCoords(x, y) {
        closeAnimation.stop()
        var half = maxHeight / 2
        var w = parent ? parent.width : 0
        var h = parent ? parent.height : 0
        var cx = Math.max(half, Math.min(x, w - half))
        var cy = Math.max(half, Math.min(y, h - half))
        menu.x = cx
        menu.y = cy
        menu.height = 0
        menu.visible = true
        menu.opening = true
        openAnimation.restart()
    }
    function close() {
        if (!visible)
            return
        openAnimation.stop()
        closeAnimation.restart()
    }

    onButtonsChanged: {
        openAnimation.stop()
        closeAnimation.stop()
        menu.visible = false
        menu.height = 0
    }

    visible: false
    width: height
    height: 0
    enabled: !opening

    ParallelAnimation {
        id: openAnimation
        NumberAnimation { target: menu; property: "height"; to: menu.maxHeight; duration: 60 }
        NumberAnimation { target: menu; property: "x"; to: menu.x - menu.maxHeight / 2; duration: 60 }
        NumberAnimation { target: menu; property: "y"; to: menu.y - menu.maxHeight / 2; duration: 60 }
        onFinished: menu.opening = false
    }
    SequentialAnimation {
        id: closeAnimation
        ParallelAnimation {
            NumberAnimation { target: menu; property: "height"; to: 0; duration: 60 }
            NumberAnimation { target: menu; property: "x"; to: menu.x + menu.maxHeight / 2; duration: 60 }
            NumberAnimation { target: menu; property: "y"; to: menu.y + menu.maxHeight / 2; duration: 60 }
        }
        ScriptAction { script: { menu.visible = false; menu.opening = false } }
    }

    PathView {
        id: ring
        anchors.fill: parent
        interactive: false
        model: menu.shownButtons
        path: Path {
            startX: ring.width / 2
            startY: ring.height * 2 / 12
            PathArc {
                x: ring.width / 2
                y: ring.height * 10 / 12
                radiusX: ring.width / 6
                radiusY: ring.height / 6
                useLargeArc: true
            }
            PathArc {
                x: ring.width / 2
                y: ring.height * 2 / 12
                radiusX: ring.width / 6
                radiusY: ring.height / 6
                useLargeArc: true
            }
        }
        delegate: TouchButton {
            objectName: "radialButton" + modelData
            readonly property real side: (containsMouse ? 70 : 50) * sdkView.sf * menu.height / Math.max(1, menu.maxHeight)
            width: side
            height: side
            image: menu.iconPath(modelData, false)
            pressedImage: menu.iconPath(modelData, true)
            onClicked: menu.selectedState(modelData)
        }
    }
}
