import QtQuick 2.15

// One key of the on-screen keyboard. A key with a label alone sends the label's own key code
// and the label as typed; `key` and `sendText` name any other key.
Rectangle {
    id: keyItem

    property string label: ""
    property int key: label.length > 0 ? label.toUpperCase().charCodeAt(0) : 0
    property bool typed: true
    property string sendText: typed ? (shifted ? label.toUpperCase() : label) : ""
    property real units: 1
    property bool latched: false
    readonly property var keyboard: typeof KeyboardModel !== "undefined" ? KeyboardModel : null
    readonly property bool shifted: keyboard !== null && keyboard.isShiftPressed === true
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    signal clicked()

    objectName: "kbdKey_" + (label.length > 0 ? label : String(key))
    width: units * 56 * sf
    height: 52 * sf
    radius: 4 * sf
    color: mouse.pressed ? "#4f6f8f" : (latched ? "#3d5670" : "#2c3440")
    border.color: "#5a6470"

    Text {
        anchors.centerIn: parent
        text: keyItem.typed ? keyItem.sendText : keyItem.label
        color: "#e4e8ec"
        font.pixelSize: 20 * keyItem.sf
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: {
            if (keyItem.keyboard !== null)
                keyItem.keyboard.btnClicked(keyItem.key, keyItem.sendText)
            keyItem.clicked()
        }
    }
}
