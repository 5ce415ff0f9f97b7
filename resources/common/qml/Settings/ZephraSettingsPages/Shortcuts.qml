import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"

// The keyboard and mouse shortcuts: each action with its key and mouse binding, a new binding
// captured from the next press, the factory set, and named sets on the console or a stick.
// Every result is reported through the settings menu's info line.
Item {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var shortcuts: typeof ShortcutsModel !== "undefined" ? ShortcutsModel : null
    property int editedRow: -1

    function report(text) {
        if (typeof SettingsModel !== "undefined" && SettingsModel)
            SettingsModel.showInfo(text)
    }

    function ask(title, applyText, action) {
        confirmDialog.title = title
        confirmDialog.applyText = applyText
        confirmDialog.action = action
        confirmDialog.open()
    }

    Connections {
        target: page.shortcuts
        function onResultShortcutCaptureSignal(command, shortcut) {
            if (!keyCaptureDialog.visible)
                return
            keyCaptureDialog.close()
            page.ask(qsTr("Do you want to apply to '%1' a shortcut: '%2'?").arg(command).arg(shortcut), qsTr("Apply"),
                     function() {
                         page.report(page.shortcuts.applyCapture() ? qsTr("A new shortcut has been assigned")
                                                                   : qsTr("Error when assigning a new shortcut"))
                     })
        }
        function onResultMouseCaptureSignal(command, shortcut) {
            if (!mouseCaptureDialog.visible)
                return
            mouseCaptureDialog.close()
            // Asked once the press is over: the press itself, outside the question, would close it.
            Qt.callLater(function() {
                page.ask(qsTr("Do you want to apply to '%1' a mouse button: '%2'?").arg(command).arg(shortcut),
                         qsTr("Apply"), function() {
                             page.report(page.shortcuts.applyCaptureMouse()
                                         ? qsTr("A new mouse buttons shortcut has been assigned")
                                         : qsTr("Error when assigning a new mouse buttons shortcut"))
                         })
            })
        }
    }

    VLMTableView {
        id: table
        objectName: "ShortcutsTable"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 4 * page.sf
        sf: page.sf
        model: page.shortcuts
        rowHeight: 34 * page.sf
        columns: [
            { title: qsTr("COMMAND"), role: "DescriptionRole", width: 320 * page.sf },
            { title: qsTr("SHORTCUT"), role: "KeySequenceRole", width: 260 * page.sf },
            { title: qsTr("MOUSE"), role: "MouseButtonsRole", width: 260 * page.sf }
        ]
        cellDelegate: Item {
            id: cell
            readonly property int cellRow: parent.row
            readonly property string cellRole: parent.role
            readonly property var cellModel: parent.rowModel
            readonly property bool editable: cellRole !== "DescriptionRole"

            Text {
                anchors.left: parent.left
                anchors.right: editButton.left
                anchors.leftMargin: 6 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: cell.cellModel ? String(cell.cellModel[cell.cellRole]) : ""
                font.pixelSize: 14 * page.sf
                color: table.textColor
            }
            Button {
                id: editButton
                objectName: cell.editable ? (cell.cellRole === "KeySequenceRole" ? "shortcutKeyEdit_" : "shortcutMouseEdit_")
                                            + cell.cellRow : ""
                visible: cell.editable
                width: visible ? 60 * page.sf : 0
                height: parent.height - 4 * page.sf
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Edit")
                font.pixelSize: 12 * page.sf
                onClicked: {
                    page.editedRow = cell.cellRow
                    // The dialog first: the capture then takes the presses made over it.
                    if (cell.cellRole === "KeySequenceRole") {
                        keyCaptureDialog.open()
                        page.shortcuts.capture(cell.cellRow)
                    } else {
                        mouseCaptureDialog.open()
                        page.shortcuts.captureMouse(cell.cellRow)
                    }
                }
            }
        }
    }

    RowLayout {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * page.sf
        spacing: 8 * page.sf
        Item { Layout.fillWidth: true }
        Button {
            objectName: "shortcutsImportButton"
            text: qsTr("Import")
            font.pixelSize: 14 * page.sf
            onClicked: {
                var sets = page.shortcuts ? page.shortcuts.getListShortcutsOnMedia() : ({})
                setsModel.clear()
                for (var path in sets)
                    setsModel.append({ path: path, name: sets[path] })
                setsList.currentIndex = setsModel.count > 0 ? 0 : -1
                importDialog.open()
            }
        }
        Button {
            objectName: "shortcutsExportButton"
            text: qsTr("Export")
            font.pixelSize: 14 * page.sf
            onClicked: {
                mediaBox.model = page.shortcuts ? page.shortcuts.getListMedia() : []
                nameField.text = ""
                exportDialog.open()
            }
        }
        Button {
            objectName: "shortcutsRestoreButton"
            text: qsTr("Restore to factory")
            font.pixelSize: 14 * page.sf
            onClicked: page.ask(qsTr("Do you want to reset to factory settings?"), qsTr("Reset"), function() {
                page.report(page.shortcuts.resetToDefaults() ? qsTr("Restored to Factory Settings")
                                                            : qsTr("Error restoring to factory settings"))
            })
        }
    }

    Dialog {
        id: keyCaptureDialog
        objectName: "shortcutKeyCaptureDialog"
        title: qsTr("Press the required shortcut...")
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        font.pixelSize: 14 * page.sf
        footer: DialogButtonBox {
            Button {
                objectName: "shortcutKeyClearButton"
                text: qsTr("Clear")
                onClicked: {
                    page.shortcuts.cancelCapture()
                    keyCaptureDialog.close()
                    page.report(page.shortcuts.dissable(page.editedRow)
                                ? qsTr("The shortcut command is cleared")
                                : qsTr("An error occurred while clearing the shortcut command"))
                }
            }
            Button {
                text: qsTr("Cancel")
                onClicked: {
                    page.shortcuts.cancelCapture()
                    keyCaptureDialog.close()
                }
            }
        }
    }

    Dialog {
        id: mouseCaptureDialog
        objectName: "shortcutMouseCaptureDialog"
        title: qsTr("Press the required mouse button...")
        anchors.centerIn: parent
        modal: true
        closePolicy: Popup.NoAutoClose
        font.pixelSize: 14 * page.sf
        footer: DialogButtonBox {
            Button {
                objectName: "shortcutMouseClearButton"
                text: qsTr("Clear")
                onClicked: {
                    page.shortcuts.cancelCaptureMouse()
                    mouseCaptureDialog.close()
                    page.report(page.shortcuts.dissableMouseHandler(page.editedRow)
                                ? qsTr("Mouse buttons shortcut is cleared")
                                : qsTr("An error occurred while clearing the mouse buttons shortcut"))
                }
            }
            Button {
                text: qsTr("Cancel")
                onClicked: {
                    page.shortcuts.cancelCaptureMouse()
                    mouseCaptureDialog.close()
                }
            }
        }
    }

    Dialog {
        id: confirmDialog
        objectName: "shortcutConfirmDialog"
        property string applyText
        property var action: null
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        footer: DialogButtonBox {
            Button {
                objectName: "shortcutConfirmButton"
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

    ListModel { id: setsModel }

    Dialog {
        id: importDialog
        objectName: "shortcutsImportDialog"
        title: qsTr("Available sets:")
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        ListView {
            id: setsList
            objectName: "shortcutsImportList"
            implicitWidth: 320 * page.sf
            implicitHeight: 200 * page.sf
            clip: true
            model: setsModel
            delegate: ItemDelegate {
                objectName: "shortcutsSet_" + model.name
                width: setsList.width
                text: model.name
                highlighted: ListView.isCurrentItem
                onClicked: setsList.currentIndex = index
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "shortcutsImportConfirm"
                text: qsTr("Import")
                enabled: setsList.currentIndex >= 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: {
            if (setsList.currentIndex < 0)
                return
            page.report(page.shortcuts.importShortcuts(setsModel.get(setsList.currentIndex).path)
                        ? qsTr("Apply extern the shortcut set")
                        : qsTr("An error occurred while importing the shortcut set"))
        }
    }

    Dialog {
        id: exportDialog
        objectName: "shortcutsExportDialog"
        title: qsTr("Export a shortcut set")
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        ColumnLayout {
            spacing: 8 * page.sf
            ComboBox {
                id: mediaBox
                objectName: "shortcutsExportMedium"
                Layout.preferredWidth: 320 * page.sf
            }
            TextField {
                id: nameField
                objectName: "shortcutsExportName"
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                Layout.preferredWidth: 320 * page.sf
                placeholderText: qsTr("Name")
                validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-zА-Яа-яёЁ_-]{0,15}/ }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "shortcutsExportConfirm"
                text: qsTr("Export")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: {
            if (nameField.text === "")
                return
            page.report(page.shortcuts.exportShortcuts(mediaBox.currentIndex >= 0 ? mediaBox.currentText : "",
                                                       nameField.text)
                        ? qsTr("Export completed successfully.")
                        : qsTr("An error occurred while exporting the shortcut set."))
        }
    }
}
