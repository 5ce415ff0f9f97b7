import QtQuick 2.15

// The water-level panel: the post list beside the level chart of the selected post.
Item {
    id: panel

    objectName: "waterpostsWidget"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1

    WaterpostsList {
        id: list
        width: Math.round(panel.width * 0.28)
        height: panel.height
    }
    WaterpostChart {
        anchors.left: list.right
        anchors.leftMargin: 2 * panel.sf
        anchors.right: parent.right
        height: panel.height
    }
}
