import QtQuick 2.15
import QtQuick.Controls 2.15
import QtWebView 1.14
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The print preview: the prepared route or route-list document, the printer to send it to
// ("Save to PDF" writes it onto a removable medium), and the document settings of a route.
Rectangle {
    id: page

    objectName: "routePrintPage"

    readonly property var printModel: typeof PrintController !== "undefined" ? PrintController : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles
    readonly property bool printing: printModel ? printModel.isPrinting === true : false
    readonly property bool dialogOpen: deviceDialog.visible
    property var printers: []
    // Whether the document is a route's, which has settings of its own.
    property bool routePrint: false

    function reloadPrinters() {
        var current = printerBox.currentIndex
        printers = printModel ? printModel.getPrinterList() : []
        printerBox.currentIndex = printers.length > 0 ? Math.max(0, Math.min(current, printers.length - 1)) : -1
    }
    function showDocument() {
        if (!printModel)
            return
        routePrint = printModel.getIsRoutePrint()
        web.loadHtml(printModel.document)
    }
    // The route list's media, as its last query found them; empty while it keeps none.
    function readMedia() {
        deviceDialog.media = listModel && listModel.mediaDirs !== undefined ? listModel.mediaDirs : []
    }

    color: styles.panelBackground

    Component.onCompleted: {
        reloadPrinters()
        printerBox.currentIndex = printers.length > 0 ? 0 : -1
        if (printModel)
            printModel.onPrinterChanged(0)
        showDocument()
    }

    Connections {
        target: page.printModel
        ignoreUnknownSignals: true
        function onDocumentChanged() { page.showDocument() }
        function onPrinterListChanged() { page.reloadPrinters() }
        function onShowInfo(info) { infoLine.show(info) }
    }
    Connections {
        target: page.listModel
        ignoreUnknownSignals: true
        function onMediaDirsChanged() {
            if (deviceDialog.visible)
                page.readMedia()
        }
    }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44 * page.sf
        color: styles.panelBackgroundAlt

        Text {
            objectName: "printTitle"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 10 * page.sf }
            text: qsTr("Preview")
            color: styles.textColor
            font.pixelSize: 18 * page.sf
            font.bold: true
        }
        Row {
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 * page.sf }
            spacing: 6 * page.sf
            ComboBox {
                id: printerBox
                objectName: "printerBox"
                width: 260 * page.sf
                model: page.printers
                enabled: !page.printing && !page.dialogOpen
                onActivated: function(index) {
                    if (page.printModel)
                        page.printModel.onPrinterChanged(index)
                }
                onCurrentIndexChanged: {
                    if (page.printModel && currentIndex >= 0)
                        page.printModel.onPrinterChanged(currentIndex)
                }
            }
            Button {
                objectName: "updatePrintersButton"
                text: qsTr("Update")
                enabled: !page.printing && !page.dialogOpen
                onClicked: {
                    if (page.printModel)
                        page.printModel.updatePrinterLists()
                }
            }
        }
    }

    WebView {
        id: web
        objectName: "printPreview"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: bottomBar.top }
    }

    BusyIndicator {
        objectName: "printBusy"
        anchors.centerIn: web
        running: page.printing
        visible: running
    }

    Rectangle {
        id: bottomBar
        objectName: "printBottomBar"
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 48 * page.sf
        color: styles.panelBackgroundAlt
        enabled: !page.printing && !page.dialogOpen

        Row {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * page.sf }
            spacing: 6 * page.sf
            Button {
                objectName: "printSettingsButton"
                text: qsTr("Settings")
                visible: page.routePrint
                onClicked: page.listModel.setWidgetMode(10)
            }
            Button {
                objectName: "printButton"
                text: printerBox.currentIndex === 0 ? qsTr("Save") : qsTr("Print")
                enabled: !page.printing
                onClicked: {
                    if (printerBox.currentIndex === 0) {
                        if (page.listModel && page.listModel.btnScanMedia)
                            page.listModel.btnScanMedia()
                        page.readMedia()
                        deviceDialog.open()
                    } else if (page.printModel) {
                        page.printModel.onPrintClicked()
                    }
                }
            }
        }
        Button {
            objectName: "printBackButton"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 * page.sf }
            text: qsTr("Back")
            onClicked: {
                if (!page.printModel)
                    return
                var mode = page.printModel.prevMode
                page.listModel.setWidgetMode(mode >= 0 ? mode : 0)
                page.printModel.cleanup()
            }
        }
    }

    BaseDialog {
        id: deviceDialog
        objectName: "printDeviceDialog"

        property var media: []
        property int chosen: -1

        title: qsTr("Choose device to save to:")
        applyText: qsTr("Save")
        applyEnabled: chosen >= 0 && chosen < media.length
        sf: page.sf
        styles: page.pageStyles
        onApplied: {
            close()
            var index = chosen
            chosen = -1
            if (page.printModel) {
                page.printModel.mediaIndex = index
                page.printModel.onPrintClicked()
            }
        }
        onCancelled: {
            close()
            chosen = -1
        }

        ListView {
            objectName: "printMediaList"
            width: parent.width
            height: Math.max(1, Math.min(count, 6)) * 36 * page.sf
            clip: true
            model: deviceDialog.media
            delegate: Rectangle {
                objectName: "printMedium"
                readonly property string medium: modelData
                width: ListView.view.width
                height: 36 * page.sf
                color: index === deviceDialog.chosen ? styles.buttonPressed : "transparent"
                Text {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * page.sf }
                    text: modelData
                    color: styles.textColor
                    font.pixelSize: 15 * page.sf
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: deviceDialog.chosen = index
                }
            }
        }
    }

    ShowInfoTarne {
        id: infoLine
        objectName: "printInfoLine"
        duration: 3000
        anchors { left: parent.left; right: parent.right; bottom: bottomBar.top; margins: 8 * page.sf }
        z: 10
    }
}
