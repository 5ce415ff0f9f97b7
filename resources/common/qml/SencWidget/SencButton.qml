import QtQuick 2.15

// A text button of the chart-data widget.
Rectangle {
    id: button

    property alias text: label.text
    signal clicked()

    implicitWidth: Math.max(90 * sdkView.sf, label.implicitWidth + 20 * sdkView.sf)
    implicitHeight: 30 * sdkView.sf
    radius: styles.radius
    border.color: styles.buttonBorder
    color: mouse.pressed ? styles.buttonPressed : (mouse.containsMouse ? styles.buttonHover : styles.buttonBackground)
    opacity: enabled ? 1.0 : 0.4

    Text {
        id: label
        anchors.centerIn: parent
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
