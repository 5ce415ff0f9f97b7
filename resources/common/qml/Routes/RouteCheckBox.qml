import QtQuick 2.15
import QtQuick.Controls 2.15

// A criterion of the route check. A group box shows partly checked while only some of its
// members are ticked; a click on it ticks all of them, or clears them when all were ticked.
// Pages follow `clicked`: with a next-state function the box does not emit `toggled`.
CheckBox {
    id: box

    property bool group: false
    property real sf: 1
    property var styles: null

    tristate: group
    nextCheckState: function() { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
    font.pixelSize: 13 * sf
    spacing: 8 * sf
    topPadding: 2 * sf
    bottomPadding: 2 * sf

    indicator: Rectangle {
        implicitWidth: 20 * box.sf
        implicitHeight: 20 * box.sf
        x: box.leftPadding
        y: box.topPadding + (box.availableHeight - height) / 2
        radius: 2 * box.sf
        color: box.styles ? box.styles.buttonBackground : "#f4f6f8"
        border.color: box.styles ? box.styles.buttonBorder : "#8a96a3"
        opacity: box.enabled ? 1 : 0.4

        Text {
            anchors.centerIn: parent
            visible: box.checkState === Qt.Checked
            text: "\u2713"
            font.pixelSize: 16 * box.sf
            font.bold: true
            color: box.styles ? box.styles.textColor : "#101418"
        }
        Rectangle {
            anchors.centerIn: parent
            visible: box.checkState === Qt.PartiallyChecked
            width: parent.width * 0.55
            height: parent.height * 0.55
            color: box.styles ? box.styles.highlight : "#1f6fb8"
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        verticalAlignment: Text.AlignVCenter
        text: box.text
        font: box.font
        color: box.enabled ? (box.styles ? box.styles.textColor : "#101418")
                           : (box.styles ? box.styles.textDisabled : "#8b939b")
    }
}
