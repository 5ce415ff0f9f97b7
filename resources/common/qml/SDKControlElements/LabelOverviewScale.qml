import QtQuick 2.15

// The overview scene's scale as "1 : N".
Rectangle {
    id: label

    property real scale: 0

    function groupedDigits(value) {
        var text = Math.floor(value).toString()
        var out = ""
        while (text.length > 3) {
            out = " " + text.slice(-3) + out
            text = text.slice(0, -3)
        }
        return text + out
    }

    visible: label.scale > 0
    width: scaleText.implicitWidth + 12 * sdkView.sf
    height: 22 * sdkView.sf
    radius: 3 * sdkView.sf
    color: styles.panelBackground
    opacity: 0.85

    Text {
        id: scaleText
        anchors.centerIn: parent
        text: "1 : " + label.groupedDigits(label.scale)
        color: styles.textColor
        font.pixelSize: 12 * sdkView.sf
    }
}
