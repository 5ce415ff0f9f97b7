import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Backups of the console: the archives found on the console and on removable media, made here,
// restored (the console then reboots), deleted and copied to a medium. Every result is
// reported through the settings menu.
Item {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property bool hasModel: typeof BackupModel !== "undefined" && BackupModel !== null
    readonly property bool busy: hasModel && BackupModel.inProgress
    readonly property bool searching: hasModel && BackupModel.searchInProgress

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
        target: page.hasModel ? BackupModel : null
        function onBackupStatusChangedSignal(status) {
            page.report([qsTr("Backup creation started"), qsTr("The backup was created successfully"),
                         qsTr("An error occurred while creating a backup")][status])
        }
        function onRestoreStatusChangedSignal(status) {
            page.report([qsTr("Restoring from backup has started"), qsTr("Restoring from backup completed"),
                         qsTr("An error occurred while restoring from backup")][status])
        }
        function onExportStatusChangedSignal(status) {
            if (status === 1)
                page.report(qsTr("The backup was exported successfully"))
            else if (status === 2)
                page.report(qsTr("An error occurred while exporting a backup"))
        }
        function onSearchStatusChangedSignal(status) {
            if (status === 1)
                page.report(qsTr("Backup search completed successfully"))
            else if (status === 2)
                page.report(qsTr("An error occurred while searching a backup"))
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 2 * page.sf

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * page.sf
            Label { text: qsTr("File"); font.bold: true; font.pixelSize: 14 * page.sf; Layout.fillWidth: true }
            Label { text: qsTr("Creation date"); font.bold: true; font.pixelSize: 14 * page.sf; Layout.preferredWidth: 170 * page.sf }
            Label { text: qsTr("Version"); font.bold: true; font.pixelSize: 14 * page.sf; Layout.preferredWidth: 70 * page.sf }
            Item { Layout.preferredWidth: 20 * page.sf }
            Button {
                objectName: "searchButton"
                text: page.searching ? qsTr("Cancel search") : qsTr("Search backups")
                enabled: page.hasModel && !page.busy
                font.pixelSize: 13 * page.sf
                Layout.preferredHeight: 28 * page.sf
                Layout.preferredWidth: 178 * page.sf
                onClicked: {
                    if (page.searching)
                        BackupModel.stopSearchBackupOnMedia()
                    else
                        BackupModel.startSearchBackupOnMedia()
                }
            }
            Button {
                objectName: "createButton"
                text: qsTr("Create backup")
                enabled: page.hasModel && !page.busy && !page.searching
                font.pixelSize: 13 * page.sf
                Layout.preferredHeight: 28 * page.sf
                Layout.preferredWidth: 160 * page.sf
                onClicked: page.ask(qsTr("Create new backup?"), qsTr("Create"), function() {
                    BackupModel.makeBackup()
                })
            }
        }

        ListView {
            id: backupsList
            objectName: "backupsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.hasModel ? BackupModel : null
            spacing: 0
            delegate: RowLayout {
                width: backupsList.width
                spacing: 8 * page.sf
                Label {
                    objectName: "backupFile" + index
                    text: FileRole
                    elide: Text.ElideMiddle
                    font.pixelSize: 14 * page.sf
                    Layout.fillWidth: true
                }
                Label { text: CreationTimeRole; font.pixelSize: 14 * page.sf; Layout.preferredWidth: 170 * page.sf }
                Label { text: VersionRole; font.pixelSize: 14 * page.sf; Layout.preferredWidth: 70 * page.sf }
                Item { Layout.preferredWidth: 20 * page.sf }
                Button {
                    objectName: "restoreButton" + index
                    text: qsTr("Restore")
                    enabled: !page.busy && !page.searching
                    font.pixelSize: 13 * page.sf
                    Layout.preferredHeight: 28 * page.sf
                    Layout.preferredWidth: 110 * page.sf
                    onClicked: {
                        var row = index
                        page.ask(qsTr("Restore backup from") + " " + CreationTimeRole + " ?" + "\n"
                                 + qsTr("(the system will be rebooted)"), qsTr("Restore"), function() {
                            BackupModel.restoreBackup(row)
                        })
                    }
                }
                Button {
                    objectName: "exportButton" + index
                    text: qsTr("Export")
                    enabled: !page.busy && !page.searching
                    font.pixelSize: 13 * page.sf
                    Layout.preferredHeight: 28 * page.sf
                    Layout.preferredWidth: 110 * page.sf
                    onClicked: {
                        exportDialog.row = index
                        mediaBox.model = BackupModel.getExportMedia()
                        exportDialog.open()
                    }
                }
                Button {
                    objectName: "deleteButton" + index
                    text: qsTr("Delete")
                    enabled: !page.busy && !page.searching
                    font.pixelSize: 13 * page.sf
                    Layout.preferredHeight: 28 * page.sf
                    Layout.preferredWidth: 110 * page.sf
                    onClicked: {
                        var row = index
                        page.ask(qsTr("Delete backup") + " " + CreationTimeRole + " ?", qsTr("Delete"), function() {
                            if (!BackupModel.deleteBackup(row))
                                page.report(qsTr("Deleting backup error"))
                        })
                    }
                }
            }
        }

    }

    Dialog {
        id: confirmDialog
        objectName: "backupConfirmDialog"
        property string applyText
        property var action: null
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        footer: DialogButtonBox {
            Button {
                objectName: "backupConfirmApply"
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
        id: exportDialog
        objectName: "backupExportDialog"
        property int row: -1
        title: qsTr("Select a device to export:")
        anchors.centerIn: parent
        modal: true
        font.pixelSize: 14 * page.sf
        ComboBox {
            id: mediaBox
            objectName: "exportMediaBox"
            width: 300 * page.sf
        }
        footer: DialogButtonBox {
            Button {
                objectName: "backupExportApply"
                text: qsTr("Export")
                enabled: mediaBox.currentIndex >= 0
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: page.report(BackupModel.exportBackup(row, mediaBox.currentText) ? qsTr("Exporting started")
                                                                                     : qsTr("An error occurred while exporting a backup"))
    }
}
