import QtQuick 2.15
import QtGraphicalEffects 1.0
import "qrc:/common/qml/Components"

// One entry of the main menu: an icon that shows pressed while its page is open.
Rectangle {
    id: button

    property url source
    property bool checked: false
    property string tooltipKey: ""
    property color iconColor: styles.iconColor
    property real size: 64 * sdkView.sf

    signal clicked()

    width: size
    height: size
    radius: 4 * sdkView.sf
    color: checked || area.pressed ? styles.buttonPressed : (area.containsMouse ? styles.buttonHover : styles.buttonBackground)
    border.color: styles.buttonBorder
    opacity: enabled ? 1.0 : 0.4

    Image {
        id: icon
        anchors.centerIn: parent
        width: button.size * 0.7
        height: width
        sourceSize.width: 64
        sourceSize.height: 64
        source: button.source
        fillMode: Image.PreserveAspectFit
        smooth: true
        visible: false
    }
    ColorOverlay {
        anchors.fill: icon
        source: icon
        color: button.iconColor
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
    }
    ToolTipText {
        visible: area.containsMouse && text.length > 0
        text: sdkView.tooltipText(button.tooltipKey)
        anchors.left: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 6 * sdkView.sf
    }
}
