import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The installation journal: the result lines of every chart-data installation, deletion and
// rejection of the chosen span, grouped under the date and time of their logbook record.
Rectangle {
    id: page

    readonly property var journal: typeof JournalModel !== "undefined" ? JournalModel : null
    readonly property bool busy: journal !== null && journal.isBusy
    // The range, seconds since the epoch.
    property real rangeStart: 0
    property real rangeStop: 0

    function refresh() {
        if (journal)
            journal.refresh(String(Math.floor(rangeStart)), String(Math.floor(rangeStop)))
    }
    function rangeText(seconds) {
        return Qt.formatDateTime(new Date(seconds * 1000), "dd.MM.yyyy hh:mm:ss")
    }
    // The widget's export control: nothing while a load or an export runs.
    function exportAction() {
        if (busy)
            return
        mediaDialog.open()
    }

    objectName: "InstallResultPage"
    color: styles.panelBackground

    Component.onCompleted: {
        var now = new Date()
        rangeStart = Math.floor(new Date(now.getFullYear(), 0, 1, 0, 0, 0, 0).getTime() / 1000)
        rangeStop = Math.floor(now.getTime() / 1000)
        refresh()
    }
    Connections {
        target: page.journal
        function onExportFinished(result) {
            if (typeof widget !== "undefined")
                widget.showInfo(result ? qsTr("Export was successful") : qsTr("An error occurred while exporting."))
        }
    }

    ListView {
        id: list
        objectName: "journalList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomBar.top; margins: 4 * sdkView.sf }
        clip: true
        model: page.journal
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        section.property: "dateRole"
        section.criteria: ViewSection.FullString
        section.delegate: Rectangle {
            objectName: "journalSection"
            width: list.width
            height: sectionText.implicitHeight + 8 * sdkView.sf
            color: styles.panelBackgroundAlt
            Text {
                id: sectionText
                anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 6 * sdkView.sf }
                text: section
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
                font.bold: true
            }
        }
        delegate: Rectangle {
            width: list.width
            height: resultText.implicitHeight + 8 * sdkView.sf
            color: index % 2 === 0 ? styles.panelBackground : styles.buttonBackground
            Text {
                id: resultText
                anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 6 * sdkView.sf }
                text: resultRole
                wrapMode: Text.WordWrap
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: list
        running: page.busy
        visible: running
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 40 * sdkView.sf
        color: styles.panelBackgroundAlt
        Text {
            objectName: "journalRange"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * sdkView.sf }
            enabled: !page.busy
            opacity: enabled ? 1.0 : 0.4
            text: page.rangeText(page.rangeStart) + " - " + page.rangeText(page.rangeStop)
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    rangePicker.start = page.rangeStart
                    rangePicker.stop = page.rangeStop
                    rangePicker.open()
                }
            }
        }
        SencButton {
            objectName: "journalBack"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 * sdkView.sf }
            text: qsTr("Back")
            onClicked: {
                if (typeof widget !== "undefined")
                    widget.mode = 0
            }
        }
    }

    DateTimeRangePicker {
        id: rangePicker
        onRangeAccepted: {
            page.rangeStart = start
            page.rangeStop = stop
            page.refresh()
        }
    }

    MediaSelectDialog {
        id: mediaDialog
        onExportRequested: {
            if (page.journal)
                page.journal.exportInstallResults(medium)
        }
    }
}
