import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebEngine 1.10
import "qrc:/common/qml/Components/Dialogs"

// The "ENC Update Status Report" of the installed charts, full or short, as the chart engine
// writes it, and its export as a PDF file.
Rectangle {
    id: page

    readonly property var senc: typeof SencModel !== "undefined" ? SencModel : null
    readonly property bool loading: senc !== null && senc.isReportLoading
    property bool shownFull: false

    function showReport() {
        if (!senc)
            return
        web.loadHtml(senc.getReportHtml())
        shownFull = senc.isReportFull()
    }
    // The widget's export control.
    function exportAction() {
        if (loading)
            return
        mediaDialog.open()
    }

    objectName: "ReportPage"
    color: styles.panelBackground

    Component.onCompleted: showReport()
    Connections {
        target: page.senc
        function onReportReceived(isValidReport) {
            if (isValidReport)
                page.showReport()
        }
    }

    WebEngineView {
        id: web
        objectName: "reportView"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomBar.top }
        enabled: !mediaDialog.visible && !page.loading
        onContextMenuRequested: function(request) { request.accepted = true }
    }

    BusyIndicator {
        anchors.centerIn: web
        running: page.loading
        visible: running
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 40 * sdkView.sf
        color: styles.panelBackgroundAlt
        enabled: !mediaDialog.visible
        SencButton {
            objectName: "reportKind"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * sdkView.sf }
            text: page.shownFull ? qsTr("Short") : qsTr("Full")
            enabled: !page.loading
            onClicked: {
                if (page.senc)
                    page.senc.btnReportClicked(!page.shownFull)
            }
        }
        SencButton {
            objectName: "reportBack"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 * sdkView.sf }
            text: qsTr("Back")
            onClicked: {
                if (typeof widget !== "undefined")
                    widget.mode = 0
            }
        }
    }

    MediaSelectDialog {
        id: mediaDialog
        onExportRequested: {
            if (page.senc)
                page.senc.exportReport(medium)
        }
    }
}
