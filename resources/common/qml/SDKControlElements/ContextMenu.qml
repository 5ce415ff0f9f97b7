import QtQuick 2.15

// The list of chart objects under a click; picking one emits `selected` with its index.
Rectangle {
    id: menu

    property var objects: []

    signal selected(int index)

    function openAt(x, y, list) {
        objects = list
        menu.x = x
        menu.y = y
        menu.visible = true
    }
    function close() {
        menu.visible = false
    }

    visible: false
    width: 260 * sdkView.sf
    height: Math.min(column.implicitHeight, 360 * sdkView.sf)
    color: styles.panelBackground
    border.color: styles.buttonBorder
    clip: true

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            width: parent.width

            Repeater {
                model: menu.objects

                Rectangle {
                    width: column.width
                    height: 40 * sdkView.sf
                    color: entryArea.pressed ? styles.buttonPressed : "transparent"

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.margins: 8 * sdkView.sf
                        elide: Text.ElideRight
                        text: modelData
                        color: styles.textColor
                        font.pixelSize: 14 * sdkView.sf
                    }
                    MouseArea {
                        id: entryArea
                        anchors.fill: parent
                        onClicked: {
                            menu.selected(index)
                            menu.close()
                        }
                    }
                }
            }
        }
    }
}
