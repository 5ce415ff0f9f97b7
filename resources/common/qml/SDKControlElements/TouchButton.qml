import QtQuick 2.15

// A round image button for touch: the image changes while it is pressed.
Item {
    id: button

    property bool down: area.pressed
    property string image: ""
    property string pressedImage: ""
    readonly property bool containsMouse: area.containsMouse

    signal clicked()

    Image {
        anchors.fill: parent
        source: button.down && button.pressedImage.length > 0 ? button.pressedImage : button.image
        sourceSize.width: width
        sourceSize.height: height
        smooth: true
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
