import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The route table: every stored route with its check status, length, departure and arrival,
// and the buttons that show, check, delete and activate the selected one.
Item {
    id: page

    objectName: "routesTablePage"

    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var processor: typeof VoyageProcessor !== "undefined" ? VoyageProcessor : null
    readonly property var common: typeof CommonModel !== "undefined" ? CommonModel : null
    readonly property var manager: typeof TableViewManager !== "undefined" ? TableViewManager : null
    readonly property real sf: sdkView.sf
    // The window's palette, for the dialogs, whose own property has the same name.
    readonly property var pageStyles: styles
    readonly property string noTime: "--.--.---- --:--"
    property int selectedRow: -1
    property bool checking: false
    readonly property bool dialogOpen: questionDialog.visible || deleteDialog.visible || auditDialog.visible
                                       || etdDialog.visible || receiversDialog.visible || nameNotice.visible
    readonly property bool busy: dialogOpen || checking
    readonly property bool voyageActive: processor ? processor.isVoyageActivated === true : false
    readonly property bool processing: processor ? processor.isVoyageStatusProcessing === true : false

    // Column titles, roles and default widths; the widths are the user's under "RoutesTable".
    readonly property var columns: [
        { title: "", role: "DangerRole", width: 36 },
        { title: qsTr("NAME"), role: "NameRole", width: 180 },
        { title: qsTr("Ver."), role: "VersionRole", width: 50 },
        { title: qsTr("FROM"), role: "FromRole", width: 150 },
        { title: qsTr("TO"), role: "ToRole", width: 150 },
        { title: qsTr("DISTANCE"), role: "DistanceRole", width: 110 },
        { title: qsTr("ETD"), role: "EtdRole", width: 140 },
        { title: qsTr("ETA"), role: "EtaRole", width: 140 },
        { title: "", role: "ShowRole", width: 44 }
    ]
    property var columnWidths: []

    // The route exchange with the other stations of the ship network.
    readonly property var transfer: typeof RoutesTransferModel !== "undefined" ? RoutesTransferModel : null
    readonly property bool transferEnabled: listModel ? listModel.isRoute450TransferLogicEnabled === true : false
    readonly property bool receivedRouteWaits: transfer ? transfer.isWaitingReceivedRoute === true : false
    // Asked again whenever the send control may be used: the route sensor comes and goes.
    property bool routeSensorActive: false
    function refreshRouteSensor() {
        routeSensorActive = transferEnabled && transfer !== null && transfer.isActiveRouteSensor()
    }
    // The consoles of the ship network, "name;SFI"; none while the device nodes are not published.
    function networkStations() {
        if (typeof DeviceNodeSettingsModel === "undefined" || DeviceNodeSettingsModel === null
                || typeof DeviceNodeSettingsModel.getNodeNamesAndSfies !== "function")
            return []
        return DeviceNodeSettingsModel.getNodeNamesAndSfies()
    }
    function sendToStations(row) {
        if (!listModel.isValidRouteNameByIndex(row)) {
            nameNotice.open()
            return
        }
        receiversDialog.entries = networkStations()
        receiversDialog.routeRow = row
        receiversDialog.open()
    }
    onSelectedRowChanged: refreshRouteSensor()
    onTransferEnabledChanged: refreshRouteSensor()

    function restoreWidths() {
        var widths = []
        for (var i = 0; i < columns.length; ++i)
            widths.push(columns[i].width * sf)
        if (manager) {
            var stored = manager.getColumnsWidth("RoutesTable")
            for (var j = 0; j < stored.length && j < widths.length; ++j) {
                if (stored[j] >= 10)
                    widths[j] = stored[j]
            }
        }
        columnWidths = widths
    }
    // A drag shows each step and stores the widths once at its end.
    function showWidth(index, width) {
        var widths = columnWidths.slice()
        widths[index] = Math.max(10, Math.round(width))
        columnWidths = widths
    }
    function storeWidths() {
        if (manager)
            manager.setColumnsWidth("RoutesTable", columnWidths)
    }
    function distanceText(nm) {
        var value = typeof helpMethods !== "undefined" ? helpMethods.checkDistanceRead(nm) : nm
        var unit = typeof helpMethods !== "undefined" ? helpMethods.unitDistanceLabel : "NM"
        return Number(value).toFixed(2) + " " + unit
    }
    function dangerSymbol(status) {
        switch (Number(status)) {
        case 1: return "\u2713"
        case 2:
        case 3:
        case 4: return "\u26A1"
        default: return "\u2715"
        }
    }
    function dangerColor(status) {
        switch (Number(status)) {
        case 1: return "#2a9d3a"
        case 2: return "#f08000"
        case 3: return styles.warningColor
        case 4: return styles.alarmColor
        default: return styles.textColor
        }
    }
    function routeName(row) {
        return listModel ? listModel.getRouteNameByIndex(row) : ""
    }
    function activate(row) {
        if (!listModel.btnActivateRouteClicked(row))
            routesWidgetInfo(qsTr("An internal error occured during route activating"))
    }
    function routesWidgetInfo(text) {
        var widget = page.parent
        while (widget && widget.objectName !== "routesWidget")
            widget = widget.parent
        if (widget)
            widget.showInfo(text)
    }
    function onActivateClicked() {
        if (voyageActive) {
            listModel.btnDeactivateRouteClicked()
            return
        }
        var status = listModel.getRouteCheckStatus(selectedRow)
        if (status < 0)
            return
        if (status === 0) {
            activate(selectedRow)
            return
        }
        questionDialog.row = selectedRow
        questionDialog.title = qsTr("Route") + "\"" + routeName(selectedRow) + "\" "
                + (status === 1 ? qsTr("not checked.") : qsTr("dangerous.")) + " " + qsTr("Continue?")
        questionDialog.open()
    }
    function onCheckClicked() {
        var off = listModel.getOffCheckSettings(selectedRow)
        if (off.length === 0) {
            listModel.btnCheckRouteClicked(selectedRow)
            return
        }
        auditDialog.row = selectedRow
        auditDialog.text = off.join("\n")
        auditDialog.open()
    }
    function openEtd(row, text) {
        etdDialog.row = row
        var format = common ? common.getDateFormat() : "dd.MM.yyyy"
        if (text === noTime) {
            dateField.text = ""
            timeField.text = ""
        } else {
            var parts = String(text).split(" ")
            dateField.text = parts[0]
            timeField.text = parts.length > 1 ? parts[1] : ""
        }
        dateField.placeholderText = format
        etdDialog.open()
    }
    function acceptEtd() {
        var format = common ? common.getDateFormat() : "dd.MM.yyyy"
        var when = Date.fromLocaleString(Qt.locale(), dateField.text + " " + timeField.text, format + " hh:mm")
        if (isNaN(when.getTime()))
            return false
        listModel.setRouteEtd(etdDialog.row, Math.floor(when.getTime() / 1000))
        return true
    }

    Component.onCompleted: {
        restoreWidths()
        refreshRouteSensor()
    }

    Connections {
        target: page.listModel
        ignoreUnknownSignals: true
        function onStartCheckRoute() { page.checking = true }
        function onStopCheckRoute() { page.checking = false }
        function onRowsRemoved() {
            if (page.selectedRow >= page.listModel.rowCount())
                page.selectedRow = -1
        }
    }

    Text {
        id: title
        objectName: "routesTitle"
        x: 10 * page.sf
        height: 30 * page.sf
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Routes")
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    Item {
        id: table
        objectName: "routesTable"
        enabled: !page.busy
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 4 * page.sf
        clip: true

        Row {
            id: header
            height: 30 * page.sf
            Repeater {
                model: page.columns.length
                Rectangle {
                    width: page.columnWidths[index] !== undefined ? page.columnWidths[index] : 0
                    height: header.height
                    color: styles.panelBackgroundAlt
                    border.color: styles.lineColor
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: page.columns[index].title
                        font.pixelSize: 14 * page.sf
                        font.bold: true
                        color: styles.textColor
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        property real startX: 0
                        property real startWidth: 0
                        anchors.right: parent.right
                        width: 8 * page.sf
                        height: parent.height
                        cursorShape: Qt.SplitHCursor
                        onPressed: function(mouse) { startX = mapToItem(table, mouse.x, 0).x; startWidth = page.columnWidths[index] }
                        onPositionChanged: function(mouse) {
                            if (pressed)
                                page.showWidth(index, startWidth + mapToItem(table, mouse.x, 0).x - startX)
                        }
                        onReleased: page.storeWidths()
                        onCanceled: page.storeWidths()
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "routesRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.listModel

            delegate: Rectangle {
                id: rowItem
                readonly property bool selected: index === page.selectedRow
                objectName: "routeRow_" + model.UidRole
                width: rows.width
                height: 32 * page.sf
                color: selected ? styles.highlight : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        page.selectedRow = index
                        page.listModel.selectedRouteChanged(index)
                    }
                }
                Row {
                    height: parent.height
                    Item {
                        width: page.columnWidths[0]
                        height: parent.height
                        Text {
                            objectName: "dangerIcon"
                            anchors.centerIn: parent
                            text: page.dangerSymbol(model.DangerRole)
                            color: page.dangerColor(model.DangerRole)
                            font.pixelSize: 18 * page.sf
                            font.bold: true
                        }
                    }
                    RoutesListColumnDelegate { width: page.columnWidths[1]; height: parent.height; selected: rowItem.selected; text: model.NameRole }
                    RoutesListColumnDelegate { width: page.columnWidths[2]; height: parent.height; selected: rowItem.selected; text: model.VersionRole }
                    RoutesListColumnDelegate { width: page.columnWidths[3]; height: parent.height; selected: rowItem.selected; text: model.FromRole !== undefined ? model.FromRole : "" }
                    RoutesListColumnDelegate { width: page.columnWidths[4]; height: parent.height; selected: rowItem.selected; text: model.ToRole !== undefined ? model.ToRole : "" }
                    RoutesListColumnDelegate { width: page.columnWidths[5]; height: parent.height; selected: rowItem.selected; text: page.distanceText(model.DistanceRole) }
                    RoutesListColumnDelegate {
                        objectName: "etdCell_" + model.UidRole
                        width: page.columnWidths[6]
                        height: parent.height
                        selected: rowItem.selected
                        text: model.EtdRole
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                page.selectedRow = index
                                page.openEtd(index, model.EtdRole)
                            }
                        }
                    }
                    RoutesListColumnDelegate { width: page.columnWidths[7]; height: parent.height; selected: rowItem.selected; text: model.EtaRole }
                    Item {
                        width: page.columnWidths[8]
                        height: parent.height
                        Button {
                            objectName: "showButton"
                            anchors.centerIn: parent
                            width: 36 * page.sf
                            height: 26 * page.sf
                            text: model.ShowRole ? "\u25C9" : "\u25CB"
                            onClicked: {
                                if (model.ShowRole)
                                    page.listModel.btnHideRouteClicked(index)
                                else
                                    page.listModel.btnShowRouteClicked(index)
                            }
                        }
                    }
                }
            }
        }

        BusyIndicator {
            anchors.centerIn: parent
            running: page.checking
            visible: running
        }
    }

    Row {
        id: controls
        objectName: "routesControls"
        enabled: !page.busy
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "printButton"
            icon.source: "qrc:/common/icons/Common/Print.svg"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Print")
            onClicked: {
                if (typeof PrintController !== "undefined" && PrintController) {
                    PrintController.prevMode = page.listModel.widgetMode
                    PrintController.prepareRouteListToPrint()
                }
                page.listModel.setWidgetMode(9)
            }
        }
        Button {
            objectName: "importButton"
            text: "\u21E9"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Import")
            onClicked: page.listModel.setWidgetMode(2)
        }
        Button {
            objectName: "usbButton"
            text: qsTr("USB")
            enabled: page.selectedRow >= 0
            onClicked: {
                var widget = page.parent
                while (widget && widget.objectName !== "routesWidget")
                    widget = widget.parent
                if (widget)
                    widget.exportUid = page.listModel.getRouteUidByIndex(page.selectedRow)
                page.listModel.setWidgetMode(3)
            }
        }
        Button {
            objectName: "sendToStationsButton"
            text: "\u21C4"
            visible: page.transferEnabled && page.routeSensorActive
            enabled: page.selectedRow >= 0
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Send to stations")
            onClicked: {
                page.refreshRouteSensor()
                if (page.routeSensorActive)
                    page.sendToStations(page.selectedRow)
            }
        }
        Button {
            id: exchangeButton
            objectName: "exchangeButton"
            text: qsTr("Exchange")
            visible: page.transferEnabled
            readonly property bool blinking: page.transferEnabled && page.receivedRouteWaits
            property bool lit: false
            highlighted: blinking && lit
            onBlinkingChanged: lit = blinking
            onClicked: page.listModel.setWidgetMode(8)
            Timer {
                objectName: "exchangeBlinkTimer"
                interval: 500
                repeat: true
                running: exchangeButton.blinking && exchangeButton.visible
                onTriggered: exchangeButton.lit = !exchangeButton.lit
            }
        }
        Button {
            objectName: "createButton"
            text: "+"
            onClicked: page.listModel.btnCreateRouteClicked()
        }
        Button {
            objectName: "editButton"
            text: "\u270E"
            enabled: page.selectedRow >= 0
            onClicked: page.listModel.btnEditRouteClicked(page.selectedRow)
        }
        Button {
            objectName: "deleteButton"
            text: "\u2716"
            enabled: page.selectedRow >= 0
            onClicked: {
                deleteDialog.row = page.selectedRow
                deleteDialog.title = qsTr("Delete route") + "\"" + page.routeName(page.selectedRow) + "\" ?"
                deleteDialog.open()
            }
        }
        Button {
            objectName: "chartsByRouteButton"
            text: qsTr("Charts by route")
            enabled: page.selectedRow >= 0
            onClicked: page.listModel.btnChartsByRouteClicked(page.selectedRow)
        }
        Button {
            objectName: "checkRouteButton"
            text: qsTr("Check route")
            enabled: page.selectedRow >= 0
            onClicked: page.onCheckClicked()
        }
        Button {
            id: activateButton
            objectName: "activateButton"
            text: page.processing ? qsTr("Processing...") : (page.voyageActive ? qsTr("Deactivate") : qsTr("Activate"))
            enabled: !page.processing && (page.voyageActive || page.selectedRow >= 0)
            onClicked: page.onActivateClicked()
        }
    }

    SimpleDialog {
        id: questionDialog
        objectName: "activationQuestion"
        property int row: -1
        sf: page.sf
        styles: page.pageStyles
        applyText: qsTr("Activate")
        onApplied: {
            close()
            page.activate(row)
        }
        onCancelled: close()
    }
    SimpleDialog {
        id: deleteDialog
        objectName: "deleteQuestion"
        property int row: -1
        sf: page.sf
        styles: page.pageStyles
        applyText: qsTr("Delete")
        onApplied: {
            close()
            page.listModel.btnDeleteRouteClicked(row)
            page.selectedRow = -1
        }
        onCancelled: close()
    }
    SimpleDialog {
        id: auditDialog
        objectName: "auditQuestion"
        property int row: -1
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Attention! Excluded from the audit:")
        applyText: qsTr("Check")
        onApplied: {
            close()
            page.listModel.btnCheckRouteClicked(row)
        }
        onCancelled: close()
    }
    // Over the whole window: the routes widget is too low for the station list.
    ReceiversListDialog {
        id: receiversDialog
        parent: Overlay.overlay
        sf: page.sf
        styles: page.pageStyles
    }
    SimpleDialog {
        id: nameNotice
        objectName: "routeNameNotice"
        parent: Overlay.overlay
        sf: page.sf
        styles: page.pageStyles
        text: qsTr("The name of route may contain only Latin letters, numbers and underscores.\nPlease rename the route prior to sending.")
        applyText: qsTr("Ok")
        cancelVisible: false
        onApplied: close()
    }
    BaseDialog {
        id: etdDialog
        objectName: "etdDialog"
        property int row: -1
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("ETD")
        onApplied: {
            if (page.acceptEtd())
                close()
        }
        onCancelled: close()
        Row {
            spacing: 8 * page.sf
            TextField { id: dateField; objectName: "etdDate"; width: 140 * page.sf }
            TextField { id: timeField; objectName: "etdTime"; width: 80 * page.sf; placeholderText: "hh:mm" }
        }
    }
}
