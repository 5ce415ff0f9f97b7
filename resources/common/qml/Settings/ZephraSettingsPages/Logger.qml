import QtQuick 2.15
import QtQuick.Controls 2.15

// The system log: where the console's logger writes and from which severity on, the live
// trace of its lines, and the export of the journal to a removable medium.
Item {
    id: page

    objectName: "loggerPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var logs: typeof LoggerModel !== "undefined" ? LoggerModel : null
    readonly property var info: typeof SystemInfoModel !== "undefined" ? SystemInfoModel : null
    readonly property bool busy: logs !== null && logs.isBusy === true
    readonly property int keptLines: 100
    readonly property var types: ["syslog", "console"]

    function refreshMedia() {
        mediaBox.model = page.info ? page.info.getMedia() : []
    }

    Component.onCompleted: {
        if (page.logs) {
            typeBox.currentIndex = Math.max(0, page.types.indexOf(page.logs.getLoggerType()))
            severityBox.currentIndex = page.logs.getLoggerSeverity()
        }
        refreshMedia()
    }

    ListModel { id: records }

    Connections {
        target: page.logs
        function onNewLogRecord(rec) {
            records.append({"stamp": Qt.formatDateTime(new Date(), "hh:mm:ss.zzz"), "text": rec})
            while (records.count > page.keptLines)
                records.remove(0)
        }
    }

    Column {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12 * page.sf
        spacing: 6 * page.sf
        enabled: !page.busy

        Row {
            spacing: 10 * page.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Type")
                font.pixelSize: 15 * page.sf
            }
            ComboBox {
                id: typeBox
                objectName: "loggerTypeBox"
                width: 140 * page.sf
                model: [qsTr("Syslog"), qsTr("Console")]
                onActivated: if (page.logs) page.logs.setLoggerType(page.types[index])
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Severity")
                font.pixelSize: 15 * page.sf
            }
            ComboBox {
                id: severityBox
                objectName: "loggerSeverityBox"
                width: 140 * page.sf
                model: ["TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL", "ALERT"]
                onActivated: if (page.logs) page.logs.setLoggerSeverity(index)
            }
            Text {
                objectName: "debugNotice"
                anchors.verticalCenter: parent.verticalCenter
                visible: severityBox.currentIndex < 2
                text: qsTr("Debug logging is enabled")
                color: "red"
                font.pixelSize: 14 * page.sf
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("A new type takes effect after a reboot")
                font.pixelSize: 14 * page.sf
            }
        }
        Row {
            spacing: 10 * page.sf
            Button {
                objectName: "watchButton"
                text: page.logs && page.logs.isWatching ? qsTr("Stop") : qsTr("Watch")
                font.pixelSize: 15 * page.sf
                enabled: page.logs !== null
                onClicked: page.logs.isWatching ? page.logs.stopWatchingSystemlog() : page.logs.watchSystemlog()
            }
            TextField {
                id: filterField
                objectName: "logFilterField"
                width: 200 * page.sf
                placeholderText: qsTr("Filter")
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                font.pixelSize: 15 * page.sf
            }
            ComboBox {
                id: mediaBox
                objectName: "exportMediaBox"
                width: 220 * page.sf
                onPressedChanged: if (pressed) page.refreshMedia()
            }
            Button {
                objectName: "exportButton"
                text: qsTr("Export")
                font.pixelSize: 15 * page.sf
                enabled: page.logs !== null && mediaBox.currentIndex >= 0
                onClicked: page.logs.exportSystemLog(mediaBox.currentText)
            }
            BusyIndicator {
                objectName: "exportBusy"
                height: 32 * page.sf
                width: height
                running: page.busy
                visible: page.busy
            }
        }
    }

    ListView {
        id: lines
        objectName: "logLines"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: controls.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 12 * page.sf
        clip: true
        model: records
        onCountChanged: positionViewAtEnd()
        delegate: Text {
            readonly property bool shown: filterField.text === "" || model.text.indexOf(filterField.text) >= 0
            width: lines.width
            height: shown ? implicitHeight : 0
            visible: shown
            elide: Text.ElideRight
            text: model.stamp + "  " + model.text
            font.family: "monospace"
            font.pixelSize: 13 * page.sf
        }
    }
}
