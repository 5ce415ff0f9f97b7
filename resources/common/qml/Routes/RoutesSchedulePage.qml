import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The schedule of the route being edited: arrival, stay and departure at every waypoint. The
// stay is entered as days, hours and minutes; a departure is picked, not earlier than the
// waypoint's arrival, and becomes the stay.
Item {
    id: page

    objectName: "routesSchedulePage"

    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var manager: typeof TableViewManager !== "undefined" ? TableViewManager : null
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    readonly property var pageStyles: typeof styles !== "undefined" ? styles : null
    readonly property color textColor: pageStyles ? pageStyles.textColor : "#101418"
    readonly property string noTime: "--.--.---- --:--"
    readonly property string timeFormat: "dd.MM.yyyy hh:mm"
    readonly property bool modelBusy: editModel ? editModel.isBusy === true : false
    readonly property int rows: table.count
    property var selectedRows: []

    readonly property var columns: [
        { title: "", width: 40 },
        { title: qsTr("№"), width: 40 },
        { title: qsTr("WP NAME"), width: 180 },
        { title: qsTr("ETA"), width: 150 },
        { title: qsTr("STAY TIME\ndd hh mm"), width: 110 },
        { title: qsTr("ETD"), width: 150 }
    ]
    property var columnWidths: []

    function pad(value) {
        return (value < 10 ? "0" : "") + value
    }
    // Seconds as "dd hh mm".
    function stayText(seconds) {
        var s = Math.max(0, Number(seconds))
        var days = Math.floor(s / 86400)
        var hours = Math.floor((s % 86400) / 3600)
        var minutes = Math.floor((s % 3600) / 60)
        return pad(days) + " " + pad(hours) + " " + pad(minutes)
    }
    // "dd hh mm" as seconds; -1 when the hours or minutes are out of range.
    function staySeconds(text) {
        var parts = String(text).trim().split(/\s+/)
        if (parts.length !== 3)
            return -1
        var days = parseInt(parts[0], 10)
        var hours = parseInt(parts[1], 10)
        var minutes = parseInt(parts[2], 10)
        if (isNaN(days) || isNaN(hours) || isNaN(minutes) || hours > 23 || minutes > 59)
            return -1
        return days * 86400 + hours * 3600 + minutes * 60
    }
    function restoreWidths() {
        var widths = []
        for (var i = 0; i < columns.length; ++i)
            widths.push(columns[i].width * sf)
        if (manager) {
            var stored = manager.getColumnsWidth("RouteScheduleTable")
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
            manager.setColumnsWidth("RouteScheduleTable", columnWidths)
    }
    function isSelected(row) {
        return selectedRows.indexOf(row) >= 0
    }
    function selectRow(row) {
        if (!isSelected(row))
            selectedRows = [row]
    }
    function editRows(row) {
        if (!isSelected(row))
            return [row]
        return selectedRows.slice().sort(function(a, b) { return a - b })
    }
    // The departure picker of a row: empty for a row without a departure, else at the shown time.
    function openEtd(row, shown) {
        etdDialog.row = row
        var earliest = row === 0 ? 0 : Math.floor(editModel.getEtaSeconds(row) / 60) * 60
        etdDialog.earliest = earliest
        etdDialog.message = ""
        if (shown === noTime) {
            etdField.text = ""
        } else {
            etdField.text = shown
        }
        etdField.placeholderText = timeFormat
        etdDialog.open()
    }
    function acceptEtd() {
        var when = Date.fromLocaleString(Qt.locale(), etdField.text, timeFormat)
        if (isNaN(when.getTime())) {
            etdDialog.message = qsTr("Enter the time as") + " " + timeFormat
            return false
        }
        var seconds = Math.floor(when.getTime() / 1000)
        if (seconds < etdDialog.earliest) {
            etdDialog.message = qsTr("The departure cannot be before the arrival")
            return false
        }
        editModel.wpDataNewValue([etdDialog.row], "EtdRole", seconds)
        return true
    }

    Component.onCompleted: restoreWidths()

    Connections {
        target: page.editModel
        ignoreUnknownSignals: true
        function onSelectWp(index) {
            page.selectedRows = [index]
            table.positionViewAtIndex(index, ListView.Contain)
        }
        function onModelReset() { page.selectedRows = [] }
    }

    Text {
        id: title
        objectName: "scheduleTitle"
        x: 10 * page.sf
        height: 34 * page.sf
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Schedule planning")
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: page.textColor
    }
    BusyIndicator {
        anchors.left: title.right
        anchors.leftMargin: 10 * page.sf
        anchors.verticalCenter: title.verticalCenter
        width: 30 * page.sf
        height: 30 * page.sf
        running: page.modelBusy
        visible: running
    }

    Item {
        id: tableArea
        objectName: "routeScheduleTable"
        enabled: !page.modelBusy && !etdDialog.visible
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 4 * page.sf
        clip: true

        Row {
            id: header
            height: 38 * page.sf
            Repeater {
                model: page.columns.length
                Rectangle {
                    width: page.columnWidths[index] !== undefined ? page.columnWidths[index] : 0
                    height: header.height
                    color: page.pageStyles ? page.pageStyles.panelBackgroundAlt : "#d2d8de"
                    border.color: page.pageStyles ? page.pageStyles.lineColor : "#a7b1bb"
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 4 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: page.columns[index].title
                        font.pixelSize: 12 * page.sf
                        font.bold: true
                        color: page.textColor
                        elide: Text.ElideRight
                    }
                    MouseArea {
                        property real startX: 0
                        property real startWidth: 0
                        anchors.right: parent.right
                        width: 8 * page.sf
                        height: parent.height
                        cursorShape: Qt.SplitHCursor
                        onPressed: function(mouse) { startX = mapToItem(tableArea, mouse.x, 0).x; startWidth = page.columnWidths[index] }
                        onPositionChanged: function(mouse) {
                            if (pressed)
                                page.showWidth(index, startWidth + mapToItem(tableArea, mouse.x, 0).x - startX)
                        }
                        onReleased: page.storeWidths()
                        onCanceled: page.storeWidths()
                    }
                }
            }
        }

        ListView {
            id: table
            objectName: "scheduleRows"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: page.editModel

            delegate: Rectangle {
                id: rowItem
                readonly property int row: index
                readonly property bool last: index === page.rows - 1
                objectName: "scheduleRow_" + index
                width: table.width
                height: 30 * page.sf
                color: page.isSelected(index) ? (page.pageStyles ? page.pageStyles.highlight : "#9cc3e6")
                                              : (index % 2 === 0 ? (page.pageStyles ? page.pageStyles.buttonBackground : "#f4f6f8")
                                                                 : (page.pageStyles ? page.pageStyles.panelBackground : "#e4e8ec"))
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.selectRow(rowItem.row)
                }
                Row {
                    height: parent.height
                    Item {
                        width: page.columnWidths[0]
                        height: parent.height
                        Button {
                            objectName: "scheduleLocate_" + rowItem.row
                            anchors.centerIn: parent
                            width: Math.min(parent.width, 30 * page.sf)
                            height: 26 * page.sf
                            text: "\u25CE"
                            onClicked: page.editModel.wpCenterMap(rowItem.row)
                        }
                    }
                    Text {
                        width: page.columnWidths[1]
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                        text: model.indexRole
                        color: page.textColor
                        font.pixelSize: 13 * page.sf
                    }
                    Text {
                        width: page.columnWidths[2]
                        height: parent.height
                        leftPadding: 4 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: model.nameRole
                        color: page.textColor
                        font.pixelSize: 13 * page.sf
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "scheduleEta_" + rowItem.row
                        width: page.columnWidths[3]
                        height: parent.height
                        leftPadding: 4 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: model.EtaRole
                        color: page.textColor
                        font.pixelSize: 13 * page.sf
                    }
                    Item {
                        width: page.columnWidths[4]
                        height: parent.height
                        Text {
                            objectName: "stayText_" + rowItem.row
                            visible: rowItem.row === 0
                            anchors.fill: parent
                            leftPadding: 4 * page.sf
                            verticalAlignment: Text.AlignVCenter
                            text: "-- -- --"
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                        }
                        TextField {
                            objectName: "stayField_" + rowItem.row
                            visible: rowItem.row !== 0
                            enabled: visible
                            anchors.fill: parent
                            inputMask: "00 00 00"
                            text: page.stayText(model.StayTimeRole)
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                            selectByMouse: true
                            onActiveFocusChanged: {
                                if (activeFocus)
                                    page.selectRow(rowItem.row)
                                if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                    KeyboardModel.isKeyboardVisible = activeFocus
                            }
                            onEditingFinished: {
                                var seconds = page.staySeconds(text)
                                if (seconds < 0) {
                                    text = page.stayText(model.StayTimeRole)
                                    return
                                }
                                if (seconds !== Number(model.StayTimeRole))
                                    page.editModel.wpDataNewValue(page.editRows(rowItem.row), "StayTimeRole", seconds)
                            }
                            Keys.onEscapePressed: focus = false
                        }
                    }
                    Text {
                        objectName: "scheduleEtd_" + rowItem.row
                        width: page.columnWidths[5]
                        height: parent.height
                        leftPadding: 4 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        text: model.EtdRole
                        color: page.textColor
                        font.pixelSize: 13 * page.sf
                        MouseArea {
                            objectName: "scheduleEtdCell_" + rowItem.row
                            anchors.fill: parent
                            enabled: !rowItem.last
                            onClicked: {
                                page.selectRow(rowItem.row)
                                page.openEtd(rowItem.row, model.EtdRole)
                            }
                        }
                    }
                }
            }
        }
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4 * page.sf
        height: 32 * page.sf
        Button {
            objectName: "scheduleBackButton"
            text: qsTr("Back")
            onClicked: page.listModel.setWidgetMode(1)
        }
    }

    BaseDialog {
        id: etdDialog
        objectName: "scheduleEtdDialog"
        property int row: -1
        property real earliest: 0
        property string message: ""
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("ETD")
        onApplied: {
            if (page.acceptEtd())
                close()
        }
        onCancelled: close()
        TextField {
            id: etdField
            objectName: "scheduleEtdField"
            width: 200 * page.sf
            selectByMouse: true
            onActiveFocusChanged: {
                if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                    KeyboardModel.isKeyboardVisible = activeFocus
            }
        }
        Text {
            objectName: "scheduleEtdMessage"
            visible: etdDialog.message.length > 0
            text: etdDialog.message
            color: "#C11C1C"
            font.pixelSize: 13 * page.sf
        }
    }
}
