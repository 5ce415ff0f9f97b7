import QtQuick 2.15
import QtGraphicalEffects 1.0

// One glyph of the indication bars, tinted for the palette, half transparent while off.
Item {
    id: icon

    property string name: ""
    property bool on: true
    signal clicked()

    width: 30 * sdkView.sf
    height: 30 * sdkView.sf
    opacity: on ? 1.0 : 0.5

    Image {
        id: glyph
        anchors.fill: parent
        anchors.margins: 3 * sdkView.sf
        source: icon.name.length > 0 ? "qrc:/common/images/Indication/" + icon.name + ".svg" : ""
        sourceSize: Qt.size(width, height)
        visible: false
    }
    ColorOverlay {
        anchors.fill: glyph
        source: glyph
        color: styles.iconColor
    }
    MouseArea {
        anchors.fill: parent
        enabled: icon.enabled
        onClicked: icon.clicked()
    }
}
