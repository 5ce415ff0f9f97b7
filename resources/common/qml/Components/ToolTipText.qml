import QtQuick 2.15

// The spelled-out text of an abbreviation or icon, beside the control under the pointer.
Rectangle {
    property alias text: label.text

    z: 100
    width: label.implicitWidth + 12 * sdkView.sf
    height: label.implicitHeight + 8 * sdkView.sf
    radius: 3 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    Text {
        id: label
        anchors.centerIn: parent
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
}
