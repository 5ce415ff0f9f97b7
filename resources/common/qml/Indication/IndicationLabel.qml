import QtQuick 2.15

// One text indication of the bars, half transparent while off.
Item {
    id: label

    property string text: ""
    property bool on: true
    signal clicked()

    width: Math.max(24 * sdkView.sf, shown.implicitWidth + 6 * sdkView.sf)
    height: 30 * sdkView.sf
    opacity: on ? 1.0 : 0.5

    Text {
        id: shown
        anchors.centerIn: parent
        text: label.text
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
    MouseArea {
        anchors.fill: parent
        onClicked: label.clicked()
    }
}
