import QtQuick 2.15
import QtQuick.Controls 2.15

// The chart-object inspector: what lies on the chart where the navigator clicked, as a tree of
// cells and features, and the details of one of them.
Rectangle {
    id: widget

    readonly property var tree: typeof ObjectTreeModel !== "undefined" ? ObjectTreeModel : null
    readonly property var table: typeof ObjectTableModel !== "undefined" ? ObjectTableModel : null
    readonly property int widgetMode: tree ? tree.widgetMode : 0

    objectName: "objectInfoWidget"
    color: styles.panelBackground
    clip: true

    onWidgetModeChanged: if (widgetMode === 0 && table) table.mode = 0

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 30 * sdkView.sf
        color: styles.panelBackgroundAlt
        Text {
            objectName: "objectInfoTitle"
            anchors { fill: parent; leftMargin: 8 * sdkView.sf; rightMargin: 8 * sdkView.sf }
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: {
                var name = widget.tree ? widget.tree.extendedInfoObjectName : ""
                var place = widget.tree ? widget.tree.coordinates : ""
                return widget.widgetMode === 1 && name.length > 0 ? name + "  " + place : place
            }
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
            font.weight: Font.DemiBold
        }
    }

    ObjectInfoTree {
        id: treePage
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        visible: widget.widgetMode === 0
        tree: widget.tree
    }
    ExtendedInfoPage {
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        visible: widget.widgetMode === 1
        tree: widget.tree
        table: widget.table
    }
    ScrollView {
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
        visible: widget.widgetMode === 2
        TextArea {
            readOnly: true
            text: widget.table ? widget.table.textFile : ""
            color: styles.textColor
        }
    }
}
