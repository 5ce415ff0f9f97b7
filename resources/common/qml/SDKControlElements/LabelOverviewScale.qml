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
    readonly property alias text: scaleText.text

    width: 150 * sdkView.sf
    height: 30 * sdkView.sf
    border.width: 1
    border.color: styles.buttonBorder
    radius: 3 * sdkView.sf
    color: styles.panelBackground
    opacity: 0.85

    Text {
        id: scaleText
        anchors.centerIn: parent
        text: "1 : " + label.groupedDigits(label.scale)
        color: styles.textColor
        font.family: "Arial"
        font.pointSize: 14 * sdkView.sf
    }
}
