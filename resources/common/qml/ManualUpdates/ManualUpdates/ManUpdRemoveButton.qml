import QtQuick 2.15
import QtQuick.Controls 2.15

// Takes the attribute off the object.
Button {
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    text: "\u2715"
    implicitWidth: 32 * sf
    implicitHeight: 32 * sf
    ToolTip.visible: hovered
    ToolTip.text: qsTr("Remove attribute")
}
