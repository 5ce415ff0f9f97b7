import QtQuick 2.15

// The newest timed message with the time since it appeared, and a button that dismisses it.
Rectangle {
    id: widget

    property var messagesModel: null
    property real sf: 1.0
    property var styles: null
    property string message: ""
    property int seconds: 0

    function elapsedText(total) {
        var minutes = Math.floor(total / 60)
        var rest = total % 60
        return (minutes < 10 ? "0" : "") + minutes + ":" + (rest < 10 ? "0" : "") + rest
    }

    visible: message.length > 0
    width: 340 * sf
    height: Math.max(48 * sf, textItem.implicitHeight + 20 * sf)
    radius: 4 * sf
    color: styles ? styles.panelBackground : "#e4e8ec"
    border.color: styles ? styles.warningColor : "#f0b000"
    border.width: 2 * sf

    Connections {
        target: widget.messagesModel
        function onShowMessage(message) {
            widget.message = message
            widget.seconds = 0
        }
        function onMessageTimeChanged(seconds) {
            widget.seconds = seconds
        }
    }

    Text {
        id: textItem
        anchors.left: parent.left
        anchors.right: timeText.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 10 * widget.sf
        anchors.rightMargin: 6 * widget.sf
        wrapMode: Text.WordWrap
        text: widget.message
        color: widget.styles ? widget.styles.textColor : "#101418"
        font.pixelSize: 14 * widget.sf
    }
    Text {
        id: timeText
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.rightMargin: 6 * widget.sf
        text: widget.elapsedText(widget.seconds)
        color: widget.styles ? widget.styles.textDisabled : "#8b939b"
        font.pixelSize: 12 * widget.sf
    }
    Rectangle {
        id: closeButton
        objectName: "closeMessageButton"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.rightMargin: 6 * widget.sf
        width: 30 * widget.sf
        height: width
        radius: 3 * widget.sf
        color: closeArea.pressed && widget.styles ? widget.styles.buttonPressed : "transparent"

        Text {
            anchors.centerIn: parent
            text: "\u2715"
            color: widget.styles ? widget.styles.textColor : "#101418"
            font.pixelSize: 16 * widget.sf
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            onClicked: if (widget.messagesModel) widget.messagesModel.removeNewestMessage()
        }
    }
}
