import QtQuick 2.15

// The ring of chart-tool buttons that opens where the user long-presses the chart. Each
// entry is {type, text}; choosing one emits `chosen` with its state type.
Item {
    id: menu

    property var buttons: []
    property int currentType: -1
    property real radius: 78 * sdkView.sf
    property real buttonSize: 54 * sdkView.sf

    signal chosen(int type)

    function openAt(x, y) {
        menu.x = x - width / 2
        menu.y = y - height / 2
        menu.visible = true
    }
    function close() {
        menu.visible = false
    }

    visible: false
    width: 2 * radius + buttonSize
    height: width

    Rectangle {
        anchors.centerIn: parent
        width: 2 * menu.radius
        height: width
        radius: width / 2
        color: "transparent"
        border.color: styles.buttonBorder
        border.width: 2 * sdkView.sf
        opacity: 0.7
    }

    Repeater {
        model: menu.buttons

        Rectangle {
            readonly property real angle: (2 * Math.PI * index / Math.max(1, menu.buttons.length)) - Math.PI / 2
            objectName: "radialButton" + modelData.type
            x: menu.width / 2 + menu.radius * Math.cos(angle) - width / 2
            y: menu.height / 2 + menu.radius * Math.sin(angle) - height / 2
            width: menu.buttonSize
            height: width
            radius: width / 2
            color: modelData.type === menu.currentType ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder

            Text {
                anchors.centerIn: parent
                width: parent.width - 6 * sdkView.sf
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: modelData.text
                color: styles.textColor
                font.pixelSize: 11 * sdkView.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: menu.chosen(modelData.type)
            }
        }
    }
}
