import QtQuick 2.15
import QtQuick.Controls 2.15

// A latitude of a route table ("12°34.567'N"): the number in a masked field and the hemisphere
// as a label that toggles on click. Each finished edit that changed the number (focus lost,
// Enter, Escape) and each toggle is handed on as the whole text through `edited`. A number the model would not read
// (minutes of 60 or more, a digit cleared) is shown red, is not handed on, and gives way to
// the model's value when the field is left.
Item {
    id: editor

    // The coordinate text as the model shows it.
    property string value: ""
    property string mask: "00°00.000"
    property int degreeDigits: 2
    property string positive: "N"
    property string negative: "S"
    // The model's role name and the table row, which name the field and the toggle.
    property string role: "latRole"
    property int row: -1
    property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    property color textColor: "#101418"
    property color invalidColor: "#C11C1C"
    readonly property string hemisphere: value.length > 0 && value.charAt(value.length - 1) === negative ? negative
                                                                                                         : positive
    readonly property alias field: numberField
    readonly property bool acceptable: {
        var digits = "\\d{" + degreeDigits + "}"
        var match = new RegExp("^" + digits + "°(\\d{2})\\.\\d{3}$").exec(numberField.text)
        return match !== null && Number(match[1]) <= 59
    }

    signal edited(string text)
    signal focused()

    function numberPart() {
        return value.length > 2 ? value.substring(0, value.length - 2) : ""
    }
    // Back to the model's value, and following it again.
    function followValue() {
        numberField.text = Qt.binding(function() { return editor.numberPart() })
    }
    function send(letter) {
        if (acceptable)
            editor.edited(numberField.text + "'" + letter)
        followValue()
    }

    implicitHeight: 28 * sf

    TextField {
        id: numberField
        objectName: editor.role + "Edit_" + editor.row
        anchors.left: parent.left
        anchors.right: hemisphereLabel.left
        anchors.verticalCenter: parent.verticalCenter
        height: parent.height
        inputMask: editor.mask
        text: editor.numberPart()
        color: editor.acceptable ? editor.textColor : editor.invalidColor
        font.pixelSize: 13 * editor.sf
        selectByMouse: true
        onActiveFocusChanged: {
            if (activeFocus)
                editor.focused()
            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                KeyboardModel.isKeyboardVisible = activeFocus
            if (!activeFocus && text !== editor.numberPart())
                editor.send(editor.hemisphere)
        }
        onAccepted: {
            if (text !== editor.numberPart())
                editor.send(editor.hemisphere)
        }
        // Escape applies an edit as focus loss does; a cell left as it was sends nothing, as
        // its text is the position floored to the shown resolution.
        Keys.onEscapePressed: {
            if (text !== editor.numberPart())
                editor.send(editor.hemisphere)
            focus = false
        }
    }
    Text {
        id: hemisphereLabel
        objectName: editor.role + "Hemisphere_" + editor.row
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
