import QtQuick 2.15

// A text button of the dialogs.
Rectangle {
    id: button

    property string text: ""
    property real sf: 1.0
    property var styles: null
    property color textColor: styles ? styles.textColor : "#101418"

    signal clicked()

    width: Math.max(110 * sf, label.implicitWidth + 28 * sf)
    height: 42 * sf
    radius: 4 * sf
    opacity: enabled ? 1.0 : 0.45
    color: area.pressed ? (styles ? styles.buttonPressed : "#9cc3e6")
                        : (area.containsMouse ? (styles ? styles.buttonHover : "#dde9f4")
                                              : (styles ? styles.buttonBackground : "#f4f6f8"))
    border.color: styles ? styles.buttonBorder : "#8a96a3"

    Text {
        id: label
        anchors.centerIn: parent
        text: button.text
        color: button.textColor
        font.pixelSize: 15 * button.sf
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
}
