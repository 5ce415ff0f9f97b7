import QtQuick 2.15

// One text cell of the route table: left-aligned and wrapped, in the highlighted text colour
// on the selected row.
Item {
    id: cell

    property string text: ""
    property bool selected: false
    property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1

    clip: true

    Text {
        anchors.fill: parent
        anchors.leftMargin: 6 * cell.sf
        anchors.rightMargin: 6 * cell.sf
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: cell.text
        color: cell.selected ? styles.panelBackground : styles.textColor
        font.pixelSize: 14 * cell.sf
    }
}
