import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// Named configuration sets of the current user: activate, save, save as, delete, and the
// reset to factory settings. Every result is reported through the settings menu.
Item {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property bool dialogOpen: confirmDialog.visible || saveAsDialog.visible
    property string shownName: setsBox.currentIndex >= 0 ? setsBox.currentText : ""

    // The names the operations accept: one directory name of plain characters.
    readonly property var setNameRule: /^[0-9A-Za-zЀ-ӿ_-]{0,15}$/

    function report(text) {
        if (typeof SettingsModel !== "undefined" && SettingsModel)
            SettingsModel.showInfo(text)
    }

    function readSets(select) {
        setsBox.model = Settings.getCurrentUserConfigsList()
        setsBox.currentIndex = select ? setsBox.find(select) : -1
    }

    function ask(title, applyText, action) {
        confirmDialog.title = title
        confirmDialog.applyText = applyText
        confirmDialog.action = action
        confirmDialog.open()
    }

    function saveAs(name) {
        if (name === "")
            return
        if (Settings.isConfigExists(name)) {
            overwrite(name)
            return
        }
        if (Settings.saveSettings(name)) {
            report(qsTr("New settings set saved"))
            readSets(name)
        } else {
            report(qsTr("An error occurred while saving the set"))
        }
    }

    function overwrite(name) {
        ask(qsTr("Overwrite set") + " " + name + "?", qsTr("Overwrite"), function() {
            report(Settings.saveSettings(name) ? qsTr("Save") : qsTr("An error occurred while saving the set"))
        })
    }

    Component.onCompleted: readSets("")

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10 * page.sf
        spacing: 8 * page.sf
        enabled: !page.dialogOpen

        Label {
            text: qsTr("Set:")
            font.pixelSize: 14 * page.sf
        }
        ComboBox {
            id: setsBox
            Layout.fillWidth: true
            Layout.preferredHeight: 36 * page.sf
            font.pixelSize: 14 * page.sf
        }
        Button {
            text: qsTr("Activate")
            enabled: page.shownName !== ""
            font.pixelSize: 14 * page.sf
            onClicked: {
                var name = page.shownName
                page.ask(qsTr("Activate the set") + " " + name + "?", qsTr("Activate"), function() {
                    page.report(Settings.loadSettings(name) ? qsTr("Set successfully activated")
                                                            : qsTr("Set activation error"))
                })
            }
        }
        Button {
            text: qsTr("Save")
            enabled: page.shownName !== ""
            font.pixelSize: 14 * page.sf
            onClicked: page.overwrite(page.shownName)
        }
        Button {
            text: qsTr("Save as")
            font.pixelSize: 14 * page.sf
            onClicked: {
                nameBox.model = Settings.getCurrentUserConfigsList()
                nameBox.editText = ""
                saveAsDialog.open()
            }
        }
        Button {
            text: qsTr("Delete")
            enabled: page.shownName !== ""
            font.pixelSize: 14 * page.sf
            onClicked: {
                var name = page.shownName
                page.ask(qsTr("Delete setting set") + " " + name + "?", qsTr("Delete"), function() {
                    if (Settings.deleteSettings(name)) {
                        page.report(qsTr("Deleted"))
                        page.readSets("")
                    } else {
                        page.report(qsTr("Error deleting set"))
                    }
                })
            }
        }
        Button {
            text: qsTr("Restore to factory")
            font.pixelSize: 14 * page.sf
            onClicked: page.ask(qsTr("Do you want to reset to factory settings?"), qsTr("Reset"), function() {
                page.report(Settings.resetToDefaults() ? qsTr("Restored to Factory Settings")
                                                      : qsTr("Error restoring to factory settings"))
            })
        }
    }

    Dialog {
        id: confirmDialog
        property string applyText
        property var action: null
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        footer: DialogButtonBox {
            Button {
                text: confirmDialog.applyText
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: {
            if (action)
                action()
        }
    }

    Dialog {
        id: saveAsDialog
        title: qsTr("Enter a name for the new preset:")
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        ComboBox {
            id: nameBox
            width: 300 * page.sf
            editable: true
            validator: RegularExpressionValidator { regularExpression: page.setNameRule }
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Save")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: page.saveAs(nameBox.editText)
    }
}
