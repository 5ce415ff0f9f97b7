import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The radar recordings: record the current radar, and export or delete the chosen files.
Item {
    id: page

    objectName: "recordRadarPage"

    readonly property var records: typeof RadarRecordModel !== "undefined" ? RadarRecordModel : null
    readonly property var radars: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var settingsMenu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    readonly property bool canChange: records !== null && !records.isExporting && !records.isRecording
                                      && records.isSelected
    property var media: []
    readonly property var pageStyles: styles

    // The removable media the logbook offers for export; none while it offers none.
    function exportMedia() {
        var logbook = typeof LogbookModel !== "undefined" ? LogbookModel : null
        if (!logbook || typeof logbook.getExportMedia !== "function")
            return []
        var list = logbook.getExportMedia()
        return list ? list : []
    }

    Component.onCompleted: {
        if (records) {
            records.refresh()
            records.refreshWhenRecording = true
        }
    }
    Component.onDestruction: if (records) records.refreshWhenRecording = false

    Connections {
        target: page.records
        ignoreUnknownSignals: true
        function onExportProcessChanged(text) {
            if (page.settingsMenu)
                page.settingsMenu.showInfo(text)
        }
    }

    ListView {
        id: list
        objectName: "recordsView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 10 * sdkView.sf
        clip: true
        spacing: 4 * sdkView.sf
        model: page.records
        delegate: Rectangle {
            objectName: "record_" + index
            width: list.width
            height: 44 * sdkView.sf
            radius: 3 * sdkView.sf
            color: SelectedRole ? styles.buttonBorder : styles.buttonBackground
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 10 * sdkView.sf
                Text {
                    text: qsTr("File name") + ": " + NameRole
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
                Text {
                    objectName: "recordSize_" + index
                    text: qsTr("Size") + ": " + (SizeRole === undefined ? "" : SizeRole)
                    color: styles.textColor
                    font.pixelSize: 12 * sdkView.sf
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: page.records.setSelection(index, !SelectedRole)
            }
        }
    }
    BusyIndicator {
        anchors.centerIn: list
        running: page.records !== null && page.records.isExporting
        visible: running
    }

    Row {
        id: bottomBar
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        spacing: 10 * sdkView.sf

        Button {
            objectName: "recordButton"
            text: page.records && page.records.isRecording ? qsTr("Stop record") : qsTr("Start record")
            enabled: page.records !== null && !page.records.isExporting
            onClicked: {
                if (page.records.isRecording)
                    page.records.stopRecord()
                else
                    recordDialog.open()
            }
        }
        Button {
            objectName: "exportButton"
            text: qsTr("Export")
            enabled: page.canChange
            onClicked: {
                page.media = page.exportMedia()
                mediaBox.currentIndex = page.media.length > 0 ? 0 : -1
                exportDialog.open()
            }
        }
        Button {
            objectName: "deleteButton"
            text: qsTr("Delete")
            enabled: page.canChange
            onClicked: deleteDialog.open()
        }
        Button {
            objectName: "selectAllButton"
            text: page.records && page.records.allSelected ? qsTr("Deselect all") : qsTr("Select All")
            onClicked: page.records.selectAll()
        }
        Button {
            objectName: "recordsBackButton"
            text: qsTr("Back")
            onClicked: if (page.radars) page.radars.cancelEditing()
        }
    }

    SimpleDialog {
        id: recordDialog
        objectName: "recordDialog"
        sf: sdkView.sf
        styles: page.pageStyles
        title: qsTr("Record settings")
        applyText: qsTr("Start record")
        cancelText: qsTr("Cancel")
        Keys.onReturnPressed: applied()
        onApplied: {
            page.records.startRecord(compression.checked)
            close()
        }
        onCancelled: close()
        CheckBox {
            id: compression
            objectName: "compressionBox"
            text: qsTr("Enable compression")
        }
    }
    SimpleDialog {
        id: exportDialog
        objectName: "exportDialog"
        sf: sdkView.sf
        styles: page.pageStyles
        title: qsTr("Select a device to export:")
        applyText: qsTr("Export selected")
        applyEnabled: mediaBox.currentIndex >= 0
        onApplied: {
            page.records.exportSelected(page.media[mediaBox.currentIndex])
            close()
        }
        onCancelled: close()
        ComboBox {
            id: mediaBox
            objectName: "mediaBox"
            width: parent.width
            model: page.media
        }
    }
    SimpleDialog {
        id: deleteDialog
        objectName: "deleteRecordsDialog"
        sf: sdkView.sf
        styles: page.pageStyles
        title: qsTr("Delete selected records?")
        applyText: qsTr("Delete")
        onApplied: {
            page.records.deleteSelectedRecords()
            close()
        }
        onCancelled: close()
    }
}
