import QtQuick 2.15

// The permanent messages, one line each, in the order of their keys.
Column {
    id: widget

    property var messagesModel: null
    property real sf: 1.0
    property var styles: null

    spacing: 4 * sf
    visible: repeater.count > 0

    Repeater {
        id: repeater
        model: widget.messagesModel ? widget.messagesModel.permanentMessagesList : []

        Rectangle {
            width: 340 * widget.sf
            height: Math.max(34 * widget.sf, line.implicitHeight + 12 * widget.sf)
            radius: 4 * widget.sf
            color: widget.styles ? widget.styles.panelBackground : "#e4e8ec"
            border.color: widget.styles ? widget.styles.highlight : "#1f6fb8"
            border.width: 1 * widget.sf

            Text {
                id: line
                anchors.fill: parent
                anchors.margins: 6 * widget.sf
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                text: modelData
                color: widget.styles ? widget.styles.textColor : "#101418"
                font.pixelSize: 14 * widget.sf
            }
        }
    }
}
