import QtQuick 2.15

// A small square icon button on the overview scene.
Rectangle {
    id: button

    property string source: ""

    signal clicked()

    width: 40 * sdkView.sf
    height: width
    radius: 3 * sdkView.sf
    color: area.pressed ? styles.buttonPressed : styles.panelBackground
    border.color: styles.buttonBorder
    opacity: 0.85

    Image {
        anchors.fill: parent
        anchors.margins: 5 * sdkView.sf
        source: button.source
        sourceSize.width: width
        sourceSize.height: height
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
