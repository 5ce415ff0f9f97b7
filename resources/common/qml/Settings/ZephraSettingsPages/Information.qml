import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The console's identity and versions, its SFI number, the administrator password and the
// restarts for service and for the screen test.
Item {
    id: page

    objectName: "informationPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var info: typeof SystemInfoModel !== "undefined" ? SystemInfoModel : null
    readonly property var passwords: typeof PasswordController !== "undefined" ? PasswordController : null
    readonly property var common: typeof CommonModel !== "undefined" ? CommonModel : null
    readonly property bool servicePrivileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled === true
                                                                               : false
    readonly property string hashFile: ".settingsHash"
    property bool oldPasswordConfirmed: false

    function report(text) {
        if (typeof SettingsModel !== "undefined" && SettingsModel)
            SettingsModel.showInfo(text)
    }
    function exit(code) {
        if (page.common)
            page.common.exitApp(code)
    }

    Component.onCompleted: {
        numberField.text = page.info ? page.info.getSfiNumber() : ""
        presLibText.text = qsTr("Pres. Library Ed.") + ": " + (page.info ? page.info.getPresLib() : "")
    }

    Connections {
        target: page.info
        function onSfiChanged() {
            var number = page.info.getSfiNumber()
            if (numberField.text !== number && !numberField.activeFocus)
                numberField.text = number
        }
    }

    // Three rows, so that the page fits the settings widget's height; it scrolls when the
    // widget is lower still.
    Flickable {
        anchors.fill: parent
        anchors.margins: 12 * page.sf
        contentWidth: width
        contentHeight: rows.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: rows
            spacing: 8 * page.sf

            Row {
                spacing: 24 * page.sf
                Text {
                    objectName: "applicationNameText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.info ? page.info.applicationName : ""
                    font.pixelSize: 17 * page.sf
                    font.bold: true
                }
                Text {
                    id: presLibText
                    objectName: "presLibText"
                    anchors.verticalCenter: parent.verticalCenter
                    font.pixelSize: 15 * page.sf
                }
                Row {
                    spacing: 8 * page.sf
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("SFI:")
                        font.pixelSize: 15 * page.sf
                    }
                    Text {
                        objectName: "sfiTalkerText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.info ? page.info.sfiTalker : ""
                        font.pixelSize: 15 * page.sf
                    }
                    TextField {
                        id: numberField
                        objectName: "sfiNumberField"
                        onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                        width: 90 * page.sf
                        font.pixelSize: 15 * page.sf
                        enabled: page.info !== null && page.servicePrivileges
                        validator: RegularExpressionValidator { regularExpression: /[0-9]{3}[0-8]/ }
                        onTextChanged: if (page.info) page.info.setSfiNumber(text)
                    }
                }
            }

            Row {
                spacing: 8 * page.sf
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Change password")
                    font.pixelSize: 15 * page.sf
                    font.bold: true
                }
                TextField {
                    id: oldPassword
                    objectName: "oldPasswordField"
                    onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                    width: 200 * page.sf
                    placeholderText: qsTr("Current password")
                    echoMode: TextInput.Password
                    font.pixelSize: 15 * page.sf
                    enabled: page.passwords !== null
                    onTextChanged: {
                        var result = page.passwords ? page.passwords.passwordCheck(page.hashFile, text) : -1
                        page.oldPasswordConfirmed = result === 1
                        oldPasswordInfo.text = (result === 1 || result === 0) ? "" : qsTr("Incorrect password!")
                    }
                }
                TextField {
                    id: newPassword
                    objectName: "newPasswordField"
                    onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                    width: 200 * page.sf
                    placeholderText: qsTr("New password")
                    echoMode: TextInput.Password
                    font.pixelSize: 15 * page.sf
                    enabled: page.oldPasswordConfirmed
                }
                TextField {
                    id: repeatPassword
                    objectName: "repeatPasswordField"
                    onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                    width: 200 * page.sf
                    placeholderText: qsTr("Repeat new password")
                    echoMode: TextInput.Password
                    font.pixelSize: 15 * page.sf
                    enabled: page.oldPasswordConfirmed
                }
                Button {
                    objectName: "changePasswordButton"
                    text: qsTr("Change password")
                    font.pixelSize: 15 * page.sf
                    enabled: page.oldPasswordConfirmed && newPassword.text.length > 0
                             && newPassword.text === repeatPassword.text
                    onClicked: confirmPasswordDialog.open()
                }
                Text {
                    id: oldPasswordInfo
                    anchors.verticalCenter: parent.verticalCenter
                    visible: text.length > 0
                    color: "red"
                    font.pixelSize: 14 * page.sf
                }
            }

            Row {
                spacing: 10 * page.sf
                Button {
                    objectName: "rebootServiceButton"
                    text: qsTr("Reboot in service mode")
                    font.pixelSize: 15 * page.sf
                    onClicked: serviceModeDialog.open()
                }
                Button {
                    objectName: "rebootScreenTestButton"
                    text: qsTr("Reboot for screen test")
                    font.pixelSize: 15 * page.sf
                    onClicked: screenTestDialog.open()
                }
                Button {
                    objectName: "screenTestButton"
                    text: qsTr("Screen test")
                    font.pixelSize: 15 * page.sf
                    enabled: page.servicePrivileges
                    onClicked: page.exit(5)
                }
            }
        }
    }

    BaseDialog {
        id: confirmPasswordDialog
        objectName: "confirmPasswordDialog"
        sf: page.sf
        title: qsTr("Confirm password change")
        applyText: qsTr("Apply")
        onApplied: {
            if (page.passwords && page.passwords.passwordChange(page.hashFile, newPassword.text)) {
                page.report(qsTr("Password changed"))
                oldPassword.text = ""
                newPassword.text = ""
                repeatPassword.text = ""
            } else {
                page.report(qsTr("Password change error!"))
            }
            close()
        }
    }
    PasswordDialog {
        id: serviceModeDialog
        objectName: "serviceModeDialog"
        sf: page.sf
        passwordController: page.passwords
        title: qsTr("Reboot in service mode")
        onApplied: if (confirmed) page.exit(0)
    }
    PasswordDialog {
        id: screenTestDialog
        objectName: "screenTestDialog"
        sf: page.sf
        passwordController: page.passwords
        title: qsTr("Reboot for screen test")
        onApplied: if (confirmed) page.exit(4)
    }
}
