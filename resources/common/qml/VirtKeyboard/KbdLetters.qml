import QtQuick 2.15

// The letter page of one layout: its three rows of letters, then shift, the page, language,
// space, backspace, enter and close keys.
Column {
    id: letters

    property var rows: []
    readonly property var keyboard: typeof KeyboardModel !== "undefined" ? KeyboardModel : null
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1

    spacing: 6 * sf

    Repeater {
        model: letters.rows
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6 * letters.sf
            Repeater {
                model: modelData
                KbdKey { label: modelData }
            }
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6 * letters.sf
        KbdKey {
            label: "⇧"
            objectName: "kbdKey_shift"
            key: Qt.Key_Shift
            typed: false
            units: 1.5
            latched: letters.keyboard !== null && letters.keyboard.isShiftPressed === true
            sendText: String(!latched)
        }
        KbdKey { label: "?123"; key: 0; typed: false; sendText: label; units: 1.5 }
        KbdKey { label: "EN/RU"; objectName: "kbdKey_language"; key: 9999; typed: false; units: 1.2 }
        KbdKey { label: " "; objectName: "kbdKey_space"; key: Qt.Key_Space; sendText: " "; units: 4 }
        KbdKey { label: "⌫"; objectName: "kbdKey_backspace"; key: Qt.Key_Backspace; typed: false; units: 1.5 }
        KbdKey { label: "⏎"; objectName: "kbdKey_enter"; key: Qt.Key_Return; typed: false; units: 1.5 }
        KbdKey {
            label: "✕"
            objectName: "kbdKey_close"
            key: Qt.Key_Escape
            typed: false
            onClicked: if (letters.keyboard !== null) letters.keyboard.forceClose()
        }
    }
}
