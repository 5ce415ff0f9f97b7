import QtQuick 2.15
import QtGraphicalEffects 1.0

// A small square button over the overview chart: an icon or a sign.
Rectangle {
    id: button

    property url iconSource
    property string label: ""
    property bool checked: false

    signal clicked()

    width: 30 * sdkView.sf
    height: width
    radius: 3 * sdkView.sf
    color: checked || area.pressed ? styles.buttonPressed : styles.buttonBackground
    border.color: styles.buttonBorder
    opacity: 0.9

    Image {
        id: icon
        anchors.centerIn: parent
        width: 22 * sdkView.sf
        height: width
        sourceSize.width: 64
        sourceSize.height: 64
        source: button.iconSource
        visible: false
    }
    ColorOverlay {
        anchors.fill: icon
        source: icon
        color: styles.iconColor
        visible: button.label.length === 0
    }
    Text {
        anchors.centerIn: parent
        visible: button.label.length > 0
        text: button.label
        color: styles.textColor
        font.pixelSize: 18 * sdkView.sf
        font.bold: true
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
