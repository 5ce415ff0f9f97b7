import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The chart cells along the route the table page chose, for a chosen date: each can be
// centred on the chart and outlined there, and the list goes to a removable medium.
Item {
    id: page

    objectName: "routeEncPage"

    readonly property var encs: typeof RoutesEncsModel !== "undefined" ? RoutesEncsModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles
    readonly property bool busy: encs ? encs.isBusy === true : false
    property var selectedRows: []
    readonly property int rowCount: rows.count
    readonly property bool allSelected: rowCount > 0 && selectedRows.length === rowCount

    // Titles, roles and widths; the first two columns hold buttons.
    readonly property var columns: [
        { title: "", role: "", width: 40 },
        { title: "", role: "coverRole", width: 40 },
        { title: qsTr("SET"), role: "dsNameRole", width: 110 },
        { title: qsTr("NAME"), role: "nameRole", width: 100 },
        { title: qsTr("EDITION"), role: "editionRole", width: 80 },
        { title: qsTr("UPDATE NUMBER"), role: "updateRole", width: 130 },
        { title: qsTr("UPDATE APP DATE"), role: "lastUpdateRole", width: 140 },
        { title: qsTr("OFFICIAL"), role: "officialRole", width: 90 },
        { title: qsTr("INFORMATION"), role: "infoRole", width: 170 },
        { title: qsTr("PERMIT"), role: "certRole", width: 120 },
        { title: qsTr("Up to date"), role: "actualRole", width: 100 }
    ]

    function cellText(role, value) {
        if (value === undefined || value === null)
            return ""
        if ((role === "editionRole" || role === "updateRole") && Number(value) === -1)
            return ""
        if (role === "officialRole") {
            if (value === true)
                return qsTr("official")
            if (value === false)
                return qsTr("unofficial")
        }
        return String(value)
    }
    function isSelected(row) {
        return selectedRows.indexOf(row) >= 0
    }
    function select(row, add) {
        if (!add) {
            selectedRows = [row]
            return
        }
        var next = selectedRows.slice()
        var at = next.indexOf(row)
        if (at >= 0)
            next.splice(at, 1)
        else
            next.push(row)
        selectedRows = next
    }
    function toggleAll() {
        if (allSelected) {
            selectedRows = []
            return
        }
        var all = []
        for (var i = 0; i < rowCount; ++i)
            all.push(i)
        selectedRows = all
    }
    function frameClicked(row, shown) {
        if (!isSelected(row))
            selectedRows = [row]
        var targets = selectedRows.length > 0 ? selectedRows.slice() : [row]
        for (var i = 0; i < targets.length; ++i)
            encs.showCellBorder(targets[i], !shown)
    }
    function routesWidget() {
        var widget = page.parent
        while (widget && widget.objectName !== "routesWidget")
            widget = widget.parent
        return widget
    }
    function back() {
        encs.clear()
        listModel.setWidgetMode(0)
    }
    function find() {
        var when = Date.fromLocaleString(Qt.locale(), dateField.text, "dd.MM.yyyy hh:mm")
        if (isNaN(when.getTime()))
            return false
        encs.findCharts(Math.floor(when.getTime() / 1000))
        return true
    }

    Component.onCompleted: title.text = qsTr("Charts by route:") + " " + (encs ? encs.routeName() : "")

    Connections {
        target: page.encs
        ignoreUnknownSignals: true
        function onShowInfo(info) {
            var widget = page.routesWidget()
            if (widget)
                widget.showInfo(info)
        }
        function onModelReset() { page.selectedRows = [] }
    }

    Text {
        id: title
        objectName: "encTitle"
        x: 10 * page.sf
        height: 30 * page.sf
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }
    Button {
        objectName: "encShareButton"
        anchors.right: parent.right
        anchors.rightMargin: 10 * page.sf
        anchors.verticalCenter: title.verticalCenter
        text: qsTr("USB")
        enabled: !page.busy
        onClicked: deviceDialog.open()
    }

    Item {
        id: table
        objectName: "RouteChartTable"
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
                    width: page.columns[index].width * page.sf
                    height: header.height
                    color: styles.panelBackgroundAlt
                    border.color: styles.lineColor
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 6 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: page.columns[index].title
                        font.pixelSize: 13 * page.sf
                        font.bold: true
                        color: styles.textColor
                        elide: Text.ElideRight
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "encRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.encs

            delegate: Rectangle {
                id: rowItem
                readonly property bool selected: page.isSelected(index)
                readonly property var rowModel: model
                objectName: "encRow_" + index
                width: rows.width
                height: 32 * page.sf
                color: selected ? styles.highlight : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)

                MouseArea {
                    anchors.fill: parent
                    onClicked: function(mouse) { page.select(index, (mouse.modifiers & Qt.ControlModifier) !== 0) }
                }
                Row {
                    height: parent.height
                    Item {
                        width: page.columns[0].width * page.sf
                        height: parent.height
                        Button {
                            objectName: "locateButton"
                            anchors.centerIn: parent
                            width: 32 * page.sf
                            height: 26 * page.sf
                            text: "\u25CE"
                            onClicked: page.encs.centerCell(index)
                        }
                    }
                    Item {
                        width: page.columns[1].width * page.sf
                        height: parent.height
                        Button {
                            objectName: "frameButton"
                            anchors.centerIn: parent
                            width: 32 * page.sf
                            height: 26 * page.sf
                            text: model.coverRole ? "\u25A3" : "\u25A1"
                            onClicked: page.frameClicked(index, model.coverRole === true)
                        }
                    }
                    Repeater {
                        model: page.columns.length - 2
                        Item {
                            readonly property string role: page.columns[index + 2].role
                            width: page.columns[index + 2].width * page.sf
                            height: rowItem.height
                            Text {
                                anchors.fill: parent
                                anchors.leftMargin: 6 * page.sf
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                text: page.cellText(parent.role, rowItem.rowModel[parent.role])
                                color: rowItem.selected ? styles.panelBackground : styles.textColor
                                font.pixelSize: 13 * page.sf
                            }
                        }
                    }
                }
            }
        }

        BusyIndicator {
            objectName: "encBusy"
            anchors.centerIn: parent
            running: page.busy
            visible: running
        }
    }

    Row {
        id: controls
        objectName: "encControls"
        enabled: !page.busy
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "findChartsButton"
            text: qsTr("Find charts")
            onClicked: {
                dateField.text = Qt.formatDateTime(new Date(), "dd.MM.yyyy hh:mm")
                dateDialog.open()
            }
        }
        Button {
            objectName: "selectAllButton"
            text: page.allSelected ? qsTr("Deselect All") : qsTr("Select All")
            onClicked: page.toggleAll()
        }
        Button {
            objectName: "encBackButton"
            text: qsTr("Back")
            onClicked: page.back()
        }
    }

    BaseDialog {
        id: dateDialog
        objectName: "encDateDialog"
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Select route date")
        applyText: qsTr("Find")
        onApplied: {
            close()
            page.find()
        }
        onCancelled: close()
        TextField {
            id: dateField
            objectName: "encDateField"
            width: parent.width
            placeholderText: "dd.MM.yyyy hh:mm"
        }
    }

    BaseDialog {
        id: deviceDialog
        objectName: "encDeviceDialog"
        property var media: []
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Select a device to export:")
        applyText: qsTr("Export")
        applyEnabled: mediaBox.currentIndex >= 0 && mediaBox.currentIndex < media.length
        onVisibleChanged: {
            media = page.encs ? page.encs.getExportMedia() : []
            mediaBox.currentIndex = media.length > 0 ? 0 : -1
        }
        onApplied: {
            page.encs.exportEncs(media[mediaBox.currentIndex])
            close()
        }
        onCancelled: close()
        ComboBox {
            id: mediaBox
            objectName: "encMediaBox"
            width: parent.width
            editable: false
            model: deviceDialog.media
        }
    }
}
