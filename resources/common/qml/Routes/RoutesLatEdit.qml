import QtQuick 2.15
import QtQuick.Controls 2.15

// A latitude of a route table ("12°34.567'N"): the number in a masked field and the hemisphere
// as a label that toggles on click. Each finished edit, and each toggle, is handed on as the
// whole text through `edited`.
Item {
    id: editor

    // The coordinate text as the model shows it.
    property string value: ""
    property string mask: "00°00.000"
    property string positive: "N"
    property string negative: "S"
    property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    property color textColor: "#101418"
    readonly property string hemisphere: value.length > 0 && value.charAt(value.length - 1) === negative ? negative
                                                                                                         : positive
    readonly property alias field: numberField

    signal edited(string text)
    signal focused()

    function numberPart() {
        return value.length > 2 ? value.substring(0, value.length - 2) : ""
    }
    function send(letter) {
        editor.edited(numberField.text + "'" + letter)
    }

    implicitHeight: 28 * sf

    TextField {
        id: numberField
        objectName: "coordinateNumber"
        anchors.left: parent.left
        anchors.right: hemisphereLabel.left
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        inputMask: editor.mask
        text: editor.numberPart()
        color: editor.textColor
        font.pixelSize: 13 * editor.sf
        selectByMouse: true
        onActiveFocusChanged: {
            if (activeFocus)
                editor.focused()
            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                KeyboardModel.isKeyboardVisible = activeFocus
        }
        onEditingFinished: {
            if (text !== editor.numberPart())
                editor.send(editor.hemisphere)
        }
        Keys.onEscapePressed: {
            editor.send(editor.hemisphere)
            focus = false
        }
    }
    Text {
        id: hemisphereLabel
        objectName: "hemisphereToggle"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 24 * editor.sf
        horizontalAlignment: Text.AlignHCenter
        text: "'" + editor.hemisphere
        color: editor.textColor
        font.pixelSize: 13 * editor.sf
        MouseArea {
            anchors.fill: parent
            onClicked: {
                editor.focused()
                editor.send(editor.hemisphere === editor.positive ? editor.negative : editor.positive)
            }
        }
    }
}
