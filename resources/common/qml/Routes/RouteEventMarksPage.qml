import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Components"

// The event marks of one waypoint of the route being edited: where the voyage monitoring
// reminds the navigator, a distance or a time ahead. While the page is shown a click on the
// chart adds a mark to the waypoint.
Item {
    id: page

    objectName: "routeEventMarksPage"

    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var eventModel: typeof RoutesEventModel !== "undefined" ? RoutesEventModel : null
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles
    readonly property color invalidColor: "#C11C1C"
    // One nautical mile is 1852 m exactly.
    readonly property real kmPerNm: 1.852
    readonly property bool kilometres: ecs ? Number(ecs.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0 : false

    property var selectedRows: []
    property int currentRow: -1
    readonly property alias multiSelect: selectButton.checked

    function keyboardShown(shown) {
        if (typeof KeyboardModel !== "undefined" && KeyboardModel)
            KeyboardModel.isKeyboardVisible = shown
    }
    function rowCount() { return eventModel ? eventModel.rowCount() : 0 }
    function isSelected(row) { return selectedRows.indexOf(row) >= 0 }
    function makeCurrent(row) {
        currentRow = row
        table.currentIndex = row
    }
    // A click on a row's number: Shift extends the selection from the current row, the
    // multi-selection toggles the row, otherwise the row alone is selected.
    function clickRow(row, modifiers) {
        var next = selectedRows.slice()
        if ((modifiers & Qt.ShiftModifier) && currentRow >= 0) {
            for (var r = Math.min(currentRow, row); r <= Math.max(currentRow, row); ++r) {
                if (next.indexOf(r) < 0)
                    next.push(r)
            }
        } else if (multiSelect) {
            var at = next.indexOf(row)
            if (at >= 0)
                next.splice(at, 1)
            else
                next.push(row)
        } else {
            next = [row]
        }
        next.sort(function(a, b) { return a - b })
        selectedRows = next
        makeCurrent(row)
    }
    function selectAll() {
        var all = []
        for (var r = 0; r < rowCount(); ++r)
            all.push(r)
        selectedRows = all
    }
    function deleteSelected() {
        if (!eventModel || selectedRows.length === 0)
            return
        eventModel.btnDeletePointsClicked(selectedRows)
        selectedRows = []
        currentRow = -1
    }
    function back() {
        if (editModel)
            editModel.stopEventMarkEdit()
        if (listModel)
            listModel.setWidgetMode(1)
    }
    function distanceText(nm) {
        var value = Number(nm)
        return (kilometres ? value * kmPerNm : value).toFixed(2)
    }
    function distanceNm(text) {
        var value = Number(text)
        return kilometres ? value / kmPerNm : value
    }
    function waypointName() {
        return editModel && eventModel ? editModel.getWpName(eventModel.waypointIndex) : ""
    }

    Component.onCompleted: sdkView.activateState(2)

    Connections {
        target: page.eventModel
        ignoreUnknownSignals: true
        function onSelectPoint(index) {
            if (index >= 0 && index < page.rowCount()) {
                page.selectedRows = [index]
                page.makeCurrent(index)
                table.positionViewAtRow(index)
            }
        }
        function onModelReset() {
            page.selectedRows = []
            page.currentRow = -1
        }
        // A mark deleted on the chart moves the rows after it: the selection keeps naming the
        // same marks, so that "Delete event" never takes a mark that was not chosen.
        function onRowsRemoved(parent, first, last) {
            var count = last - first + 1
            var next = []
            for (var i = 0; i < page.selectedRows.length; ++i) {
                var row = page.selectedRows[i]
                if (row < first)
                    next.push(row)
                else if (row > last)
                    next.push(row - count)
            }
            page.selectedRows = next
            if (page.currentRow > last)
                page.makeCurrent(page.currentRow - count)
            else if (page.currentRow >= first)
                page.makeCurrent(-1)
        }
        function onRowsInserted(parent, first, last) {
            var count = last - first + 1
            page.selectedRows = page.selectedRows.map(function(row) { return row >= first ? row + count : row })
            if (page.currentRow >= first)
                page.makeCurrent(page.currentRow + count)
        }
    }
    Shortcut {
        sequence: StandardKey.SelectAll
        enabled: page.visible
        onActivated: page.selectAll()
    }

    Text {
        id: title
        objectName: "eventMarksTitle"
        x: 10 * page.sf
        height: 34 * page.sf
        width: parent.width - 20 * page.sf
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        text: qsTr("Events by route:") + " " + (page.editModel ? page.editModel.editRouteName() : "") + " "
              + qsTr("for") + " " + page.waypointName()
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    VLMTableView {
        id: table
        objectName: "RouteEventsTable"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 4 * page.sf
        sf: page.sf
        styles: page.pageStyles
        model: page.eventModel
        rowHeight: 38 * page.sf
        headerHeight: 46 * page.sf
        selectedRows: page.selectedRows
        columns: [
            { title: qsTr("№"), role: "number", width: 50 * page.sf },
            { title: qsTr("LAT"), role: "latRole", width: 150 * page.sf },
            { title: qsTr("LON"), role: "lonRole", width: 160 * page.sf },
            { title: qsTr("DESCRIPTION"), role: "descriptionRole", width: 260 * page.sf },
            { title: qsTr("NOTIFICATION FOR") + "\n(" + (page.kilometres ? qsTr("km") : qsTr("NM")) + ")",
              role: "distAlarmRole", width: 180 * page.sf },
            { title: qsTr("NOTIFICATION FOR") + "\n(" + qsTr("min") + ")", role: "timeAlarmRole", width: 180 * page.sf },
            { title: "", role: "locate", width: 50 * page.sf }
        ]

        cellDelegate: Item {
            id: cell
            readonly property int cellRow: parent.row
            readonly property string cellRole: parent.role
            readonly property var cellModel: parent.rowModel

            Text {
                objectName: visible ? "eventNumber_" + cell.cellRow : ""
                visible: cell.cellRole === "number"
                anchors.fill: parent
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: cell.cellRow + 1
                font.pixelSize: 14 * page.sf
                font.bold: page.currentRow === cell.cellRow
                color: styles.textColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: function(mouse) { page.clickRow(cell.cellRow, mouse.modifiers) }
                }
            }
            Loader {
                anchors.fill: parent
                anchors.margins: 2 * page.sf
                active: cell.cellRole === "latRole" || cell.cellRole === "lonRole"
                sourceComponent: cell.cellRole === "latRole" ? latitudeEdit : longitudeEdit
            }
            Component {
                id: latitudeEdit
                RoutesLatEdit {
                    row: cell.cellRow
                    sf: page.sf
                    textColor: styles.textColor
                    invalidColor: page.invalidColor
                    value: cell.cellModel ? String(cell.cellModel.latRole) : ""
                    onEdited: function(text) { if (page.eventModel) page.eventModel.setRouteEventData(row, "latRole", text) }
                }
            }
            Component {
                id: longitudeEdit
                RoutesLonEdit {
                    row: cell.cellRow
                    sf: page.sf
                    textColor: styles.textColor
                    invalidColor: page.invalidColor
                    value: cell.cellModel ? String(cell.cellModel.lonRole) : ""
                    onEdited: function(text) { if (page.eventModel) page.eventModel.setRouteEventData(row, "lonRole", text) }
                }
            }
            TextField {
                objectName: visible ? "eventDescription_" + cell.cellRow : ""
                visible: cell.cellRole === "descriptionRole"
                anchors.fill: parent
                anchors.margins: 2 * page.sf
                font.pixelSize: 14 * page.sf
                text: visible && cell.cellModel ? cell.cellModel.descriptionRole : ""
                color: styles.textColor
                selectByMouse: true
                onActiveFocusChanged: {
                    page.keyboardShown(activeFocus)
                    if (!activeFocus && visible && page.eventModel)
                        page.eventModel.setRouteEventData(cell.cellRow, "descriptionRole", text)
                }
            }
            TextField {
                id: distance
                objectName: visible ? "eventDistance_" + cell.cellRow : ""
                visible: cell.cellRole === "distAlarmRole"
                anchors.fill: parent
                anchors.margins: 2 * page.sf
                font.pixelSize: 14 * page.sf
                horizontalAlignment: Text.AlignRight
                text: visible && cell.cellModel ? page.distanceText(cell.cellModel.distAlarmRole) : ""
                validator: DoubleValidator {
                    bottom: 0
                    top: 999
                    decimals: 2
                    notation: DoubleValidator.StandardNotation
                    locale: "C"
                }
                color: acceptableInput ? styles.textColor : page.invalidColor
                selectByMouse: true
                onActiveFocusChanged: {
                    page.keyboardShown(activeFocus)
                    if (activeFocus || !visible || !page.eventModel)
                        return
                    if (acceptableInput)
                        page.eventModel.setRouteEventData(cell.cellRow, "distAlarmRole", page.distanceNm(text))
                    else
                        text = Qt.binding(function() { return cell.cellModel ? page.distanceText(cell.cellModel.distAlarmRole) : "" })
                }
            }
            TextField {
                objectName: visible ? "eventTime_" + cell.cellRow : ""
                visible: cell.cellRole === "timeAlarmRole"
                anchors.fill: parent
                anchors.margins: 2 * page.sf
                font.pixelSize: 14 * page.sf
                horizontalAlignment: Text.AlignRight
                text: visible && cell.cellModel ? String(cell.cellModel.timeAlarmRole) : ""
                validator: IntValidator { bottom: 0; top: 99999 }
                color: acceptableInput ? styles.textColor : page.invalidColor
                selectByMouse: true
                onActiveFocusChanged: {
                    page.keyboardShown(activeFocus)
                    if (activeFocus || !visible || !page.eventModel)
                        return
                    if (acceptableInput)
                        page.eventModel.setRouteEventData(cell.cellRow, "timeAlarmRole", text)
                    else
                        text = Qt.binding(function() { return cell.cellModel ? String(cell.cellModel.timeAlarmRole) : "" })
                }
            }
            Button {
                objectName: visible ? "eventLocate_" + cell.cellRow : ""
                visible: cell.cellRole === "locate"
                anchors.centerIn: parent
                width: 36 * page.sf
                height: 30 * page.sf
                icon.source: "qrc:/common/icons/Common/Location.svg"
                onClicked: if (page.eventModel) page.eventModel.centerOnRouteEvent(cell.cellRow)
            }
        }
    }

    Row {
        id: controls
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "createEventButton"
            text: qsTr("Create event")
            enabled: page.eventModel !== null
            onClicked: page.eventModel.btnCreatePointClicked()
        }
        Button {
            objectName: "deleteEventButton"
            text: qsTr("Delete event")
            enabled: page.selectedRows.length > 0
            onClicked: page.deleteSelected()
        }
        Button {
            id: selectButton
            objectName: "selectEventsButton"
            checkable: true
            text: qsTr("Select") + (checked ? " (" + page.selectedRows.length + ")" : "")
        }
        Item {
            width: Math.max(0, controls.width - x - backButton.width - controls.spacing)
            height: 1
        }
        Button {
            id: backButton
            objectName: "eventMarksBack"
            text: qsTr("Back")
            onClicked: page.back()
        }
    }
}
