import QtQuick 2.15

// Asks for the administrator password. Apply is offered only once the password controller
// has confirmed the typed password; without the controller nothing can be confirmed.
BaseDialog {
    id: dialog

    property var passwordController: null
    property string hashFile: ".settingsHash"
    property bool confirmed: false
    property string info: ""

    applyEnabled: confirmed

    function clear() {
        field.text = ""
        confirmed = false
        info = ""
    }
    // The field takes the focus after open() has given it to the dialog, so that typing
    // goes straight into it.
    onVisibleChanged: if (visible) { clear(); Qt.callLater(field.forceActiveFocus) }
    onApplied: if (confirmed) { dialog.close() }

    Rectangle {
        width: parent.width
        height: 40 * dialog.sf
        radius: 3 * dialog.sf
        color: dialog.styles ? dialog.styles.buttonBackground : "white"
        border.color: dialog.styles ? dialog.styles.buttonBorder : "#8a96a3"

        TextInput {
            id: field
            objectName: "passwordField"
            anchors.fill: parent
            anchors.margins: 8 * dialog.sf
            verticalAlignment: TextInput.AlignVCenter
            echoMode: TextInput.Password
            onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
            color: dialog.styles ? dialog.styles.textColor : "#101418"
            font.pixelSize: 16 * dialog.sf
            onTextChanged: {
                if (!dialog.passwordController) {
                    dialog.confirmed = false
                    return
                }
                var result = dialog.passwordController.passwordCheck(dialog.hashFile, text)
                dialog.confirmed = result === 1
                dialog.info = (result === 1 || result === 0) ? "" : qsTr("Incorrect password!")
            }
            Keys.onReturnPressed: if (dialog.confirmed) dialog.applied()
            Keys.onEnterPressed: if (dialog.confirmed) dialog.applied()
        }
    }
    Text {
        width: parent.width
        visible: text.length > 0
        horizontalAlignment: Text.AlignHCenter
        text: dialog.info
        color: dialog.styles ? dialog.styles.alarmColor : "red"
        font.pixelSize: 14 * dialog.sf
    }
}
