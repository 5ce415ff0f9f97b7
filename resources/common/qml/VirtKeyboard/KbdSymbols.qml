import QtQuick 2.15

// A page of figures or signs: its rows, then the keys to the other pages, space, backspace,
// enter and close.
Column {
    id: symbols

    property var rows: []
    property string otherPage: ""
    readonly property var keyboard: typeof KeyboardModel !== "undefined" ? KeyboardModel : null
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1

    spacing: 6 * sf

    Repeater {
        model: symbols.rows
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6 * symbols.sf
            Repeater {
                model: modelData
                KbdKey { label: modelData }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6 * symbols.sf
        KbdKey { label: "abc"; key: 0; typed: false; sendText: label; units: 1.5 }
        KbdKey { label: symbols.otherPage; key: 0; typed: false; sendText: label; units: 1.5 }
        KbdKey { label: " "; objectName: "kbdKey_space"; key: Qt.Key_Space; sendText: " "; units: 4 }
        KbdKey { label: "⌫"; objectName: "kbdKey_backspace"; key: Qt.Key_Backspace; typed: false; units: 1.5 }
        KbdKey { label: "⏎"; objectName: "kbdKey_enter"; key: Qt.Key_Return; typed: false; units: 1.5 }
        KbdKey {
            label: "✕"
            objectName: "kbdKey_close"
            key: Qt.Key_Escape
            typed: false
            onClicked: if (symbols.keyboard !== null) symbols.keyboard.forceClose()
        }
    }
}
