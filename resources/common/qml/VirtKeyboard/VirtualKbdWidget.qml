import QtQuick 2.15

// The on-screen keyboard: the key page the keyboard model chooses (letters in the X server's
// layout, figures, signs) on a strip along the bottom of the window. Its keys never take the
// focus, so the field being typed into keeps it.
Rectangle {
    id: widget

    readonly property var keyboard: typeof KeyboardModel !== "undefined" ? KeyboardModel : null
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1

    // The key page is made when the keyboard is first shown, not with the window: the start
    // has no need of it. Once made it stays.
    property bool shownOnce: false
    onVisibleChanged: if (visible) shownOnce = true

    implicitHeight: 300 * sf
    color: "#1b2129"
    border.color: "#3b4654"

    Loader {
        id: page
        objectName: "virtualKeyboardPage"
        anchors.fill: parent
        anchors.margins: 6 * widget.sf
        active: widget.visible || widget.shownOnce
        source: widget.keyboard && widget.keyboard.kbdSource ? widget.keyboard.kbdSource : ""
    }
}
