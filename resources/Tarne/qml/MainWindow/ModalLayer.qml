import QtQuick 2.15

// A full-window layer that shows one component at a time in its centre, over a dimmed
// window. A click on the dim area closes it. Both ways are animated.
Item {
    id: layer

    readonly property Item item: loader.item

    function open(component) {
        closing = false
        loader.sourceComponent = component
        visible = true
        appear.restart()
        return loader.item
    }
    function close() {
        if (!visible || closing)
            return
        closing = true
        disappear.restart()
    }

    property bool closing: false

    anchors.fill: parent
    visible: false
    z: 900

    Rectangle {
        id: dim
        anchors.fill: parent
        color: styles.dimColor
        opacity: 0
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onClicked: layer.close()
        onWheel: function(wheel) { wheel.accepted = true }
    }
    Loader {
        id: loader
        anchors.centerIn: parent
        scale: 0.7
        opacity: 0
    }

    ParallelAnimation {
        id: appear
        NumberAnimation { target: dim; property: "opacity"; to: styles.dimOpacity; duration: 200; easing.type: Easing.OutQuart }
        NumberAnimation { target: loader; property: "scale"; from: 0.7; to: 1; duration: 200; easing.type: Easing.OutQuart }
        NumberAnimation { target: loader; property: "opacity"; from: 0; to: 1; duration: 200; easing.type: Easing.OutQuart }
    }
    ParallelAnimation {
        id: disappear
        NumberAnimation { target: dim; property: "opacity"; to: 0; duration: 200; easing.type: Easing.OutQuart }
        NumberAnimation { target: loader; property: "scale"; to: 0.7; duration: 200; easing.type: Easing.OutQuart }
        NumberAnimation { target: loader; property: "opacity"; to: 0; duration: 200; easing.type: Easing.OutQuart }
        onFinished: {
            loader.sourceComponent = undefined
            layer.visible = false
            layer.closing = false
        }
    }
}
