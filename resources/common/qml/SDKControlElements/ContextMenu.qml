import QtQuick 2.15

// The list of chart objects under a click; picking one hides the list and emits `itemPicked`
// with its row. It keeps 10 px (scaled) clear of the right and bottom edges of the scene.
Rectangle {
    id: menu

    property var names: []
    property real parentWidth: parent ? parent.width : 0
    property real parentHeight: parent ? parent.height : 0
    readonly property real rowHeight: 30 * sdkView.sf
    readonly property real margin: 10 * sdkView.sf

    signal itemPicked(int index)

    function open(x, y, list) {
        names = list
        var right = parentWidth - margin
        var bottom = parentHeight - margin
        menu.x = x + width > right ? right - width : x
        menu.y = y + height > bottom ? bottom - height : y
        view.contentY = 0
        menu.visible = true
    }
    function close() {
        menu.visible = false
    }

    visible: false
    width: 280 * sdkView.sf
    height: Math.min(200, 30 * names.length) * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder
    clip: true

    ListView {
        id: view
        objectName: "contextMenuList"
        anchors.fill: parent
        boundsBehavior: Flickable.StopAtBounds
        model: menu.names
        delegate: Rectangle {
            width: view.width
            height: menu.rowHeight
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
                    menu.close()
                    menu.itemPicked(index)
                }
            }
        }
    }
}
