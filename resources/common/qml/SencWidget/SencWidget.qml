import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components"

// The chart-data widget: the charts collection and the pages that install charts, permits and
// SA certificates from the removable media. `mode` picks the page and the title.
Rectangle {
    id: widget

    property int mode: 0
    readonly property var senc: typeof SencModel !== "undefined" ? SencModel : null
    // Installing and deleting belong to the master workstation; a console without the role
    // handler counts as a backup console.
    readonly property bool isMaster: typeof MasterSlaveHandler !== "undefined" && MasterSlaveHandler !== null
                                     && MasterSlaveHandler.isMaster === true
    readonly property string pendingPage: "qrc:/common/qml/Components/PendingPage.qml"
    readonly property var modes: [
        { title: qsTr("Charts collection"), source: "qrc:/common/qml/SencWidget/ENCS_Page.qml" },
        { title: qsTr("Install ENC"), source: "qrc:/common/qml/SencWidget/Install_Enc_Page.qml" },
        { title: qsTr("Install permits"), source: "qrc:/common/qml/SencWidget/Install_Permit_page.qml" },
        { title: qsTr("Install certificate"), source: "qrc:/common/qml/SencWidget/Install_Cert_page.qml" },
        { title: qsTr("Installation logbook"), source: "qrc:/common/qml/SencWidget/InstallResultPage.qml" },
        { title: qsTr("ENC Update Status Report"), source: "qrc:/common/qml/SencWidget/ReportPage.qml" },
        { title: "", source: "qrc:/common/qml/SencWidget/AllEncUpadteList.qml" },
        { title: "", source: "qrc:/common/qml/SencWidget/EncUpdateInfoPage.qml" }
    ]
    // The update history is titled with its cell's name, read as the page opens.
    readonly property string title: mode === 6 && typeof SencUpdateListModel !== "undefined"
                                    ? SencUpdateListModel.cellName()
                                    : (mode >= 0 && mode < modes.length ? modes[mode].title : "")

    signal usbExportClicked()

    function showInfo(text) {
        infoLine.show(text)
    }

    objectName: "sencWidgetRoot"
    color: styles.panelBackground
    clip: true

    Connections {
        target: widget.senc
        function onShowInfo(info) {
            infoLine.show(info)
        }
        function onReportReceived(isValidReport) {
            if (!isValidReport)
                infoLine.show(qsTr("The report could not be compiled."))
        }
    }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 32 * sdkView.sf
        color: styles.panelBackgroundAlt
        Text {
            objectName: "sencWidgetTitle"
            anchors.centerIn: parent
            text: widget.title
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.weight: Font.DemiBold
        }
        // The export to a medium of the journal (mode 4) and of the report (mode 5).
        SencButton {
            objectName: "sencUsbExport"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 4 * sdkView.sf }
            implicitHeight: 26 * sdkView.sf
            text: qsTr("Export")
            visible: widget.mode === 4 || (widget.mode === 5 && !(widget.senc && widget.senc.isReportLoading))
            onClicked: {
                widget.usbExportClicked()
                if (pageLoader.item && typeof pageLoader.item.exportAction === "function")
                    pageLoader.item.exportAction()
            }
        }
    }

    Loader {
        id: pageLoader
        objectName: "sencPageLoader"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: parent.bottom }
        source: widget.mode >= 0 && widget.mode < widget.modes.length ? widget.modes[widget.mode].source : widget.pendingPage
        onLoaded: {
            if (source.toString() === widget.pendingPage)
                item.title = Qt.binding(function() { return widget.title })
        }
    }

    Row {
        id: collectionBar
        objectName: "sencCollectionBar"
        visible: widget.mode === 0
        // Beside the collection page's own Delete button, in the same bottom row.
        anchors { right: parent.right; bottom: parent.bottom; margins: 4 * sdkView.sf }
        z: 2
        height: visible ? 30 * sdkView.sf : 0
        spacing: 6 * sdkView.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Install:")
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
        }
        SencButton {
            objectName: "sencInstallChartMode"
            text: qsTr("Chart")
            enabled: widget.isMaster
            onClicked: widget.mode = 1
        }
        SencButton {
            objectName: "sencInstallPermitMode"
            text: qsTr("Permit")
            enabled: widget.isMaster
            onClicked: widget.mode = 2
        }
        SencButton {
            objectName: "sencInstallCertMode"
            text: qsTr("Certificates")
            enabled: widget.isMaster
            onClicked: widget.mode = 3
        }
        SencButton {
            objectName: "sencLogbookMode"
            text: qsTr("Installation logbook")
            onClicked: widget.mode = 4
        }
        SencButton {
            objectName: "sencReportMode"
            text: qsTr("Report")
            ToolTip.visible: reportHover.containsMouse
            ToolTip.text: qsTr("ENC Update Status Report")
            MouseArea {
                id: reportHover
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
            }
            onClicked: {
                widget.mode = 5
                if (widget.senc)
                    widget.senc.btnReportClicked(false)
            }
        }
    }

    ShowInfoTarne {
        id: infoLine
        objectName: "sencInfoLine"
        anchors { left: parent.left; right: parent.right; bottom: pageLoader.bottom; margins: 40 * sdkView.sf }
    }
}
