import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The route planning page: the waypoint table of the route being edited, its name and length,
// and the buttons that check it, calculate its cross-track limits, open its schedule, print,
// event marks and check settings, and save or cancel it. While shown, the chart edits the route.
Item {
    id: page

    objectName: "routePlaningPage"

    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var manager: typeof TableViewManager !== "undefined" ? TableViewManager : null
    readonly property var printer: typeof PrintController !== "undefined" ? PrintController : null
    readonly property var units: typeof helpMethods !== "undefined" ? helpMethods : null
    readonly property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    readonly property var pageStyles: typeof styles !== "undefined" ? styles : null
    readonly property color textColor: pageStyles ? pageStyles.textColor : "#101418"
    readonly property color warningText: "#FFA100"
    readonly property color alarmText: "#C11C1C"

    readonly property bool modelBusy: editModel ? editModel.isBusy === true : false
    readonly property bool dialogOpen: auditDialog.visible || xtdDialog.visible
    readonly property int rows: table.count
    property var selectedRows: []
    property int currentRow: -1
    property bool multiSelect: false
    // Raised 50 ms after each change of the table, so that the status colours are read again.
    property int colourTick: 0

    readonly property bool cables: units ? units.unitSmallDistance === true : true
    readonly property string smallUnit: cables ? qsTr("(cbl)") : qsTr("(m)")
    readonly property string speedUnit: "(" + (units ? units.unitVesselSpeedLabel : qsTr("kn")) + ")"
    readonly property string distanceUnit: units ? units.unitDistanceLabel : qsTr("NM")

    readonly property var columns: [
        { title: "", width: 30 },
        { title: "", width: 32 },
        { title: qsTr("№"), width: 34 },
        { title: qsTr("LAT"), width: 112 },
        { title: qsTr("LON"), width: 122 },
        { title: qsTr("TURNING") + "\n" + smallUnit, width: 66 },
        { title: qsTr("XTD PORT") + "\n" + smallUnit, width: 66 },
        { title: qsTr("XTD STB") + "\n" + smallUnit, width: 66 },
        { title: qsTr("SPEED") + "\n" + speedUnit, width: 62 },
        { title: qsTr("LEG GEOMETRY"), width: 76 },
        { title: qsTr("LEG DIST") + "\n(" + distanceUnit + ")", width: 66 },
        { title: qsTr("LEG BEARING") + "\n" + qsTr("(°)"), width: 74 },
        { title: qsTr("CURRENT"), width: 62 },
        { title: qsTr("WP NAME"), width: 130 }
    ]
    property var columnWidths: []

    // Short distances: cables (NM x 10, two decimals) or whole metres (NM x 1852).
    function smallText(nm) {
        return cables ? (Number(nm) * 10).toFixed(2) : String(Math.round(Number(nm) * 10 * 185.2))
    }
    function smallToNm(text) {
        var shown = Number(String(text).replace(",", "."))
        if (String(text).trim().length === 0 || isNaN(shown))
            shown = 0
        return cables ? shown / 10 : shown / 10 / 185.2
    }
    function speedText(kn) {
        return (units ? units.checkVesselSpeedRead(kn) : Number(kn)).toFixed(2)
    }
    function speedToKn(text) {
        var shown = Number(String(text).replace(",", "."))
        return units ? units.checkVesselSpeedWrite(shown) : shown
    }
    function distanceText(nm) {
        return (units ? units.checkDistanceRead(nm) : Number(nm)).toFixed(2)
    }
    function statusColor(status) {
        return status === 1 ? warningText : (status === 2 ? alarmText : textColor)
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
        case 3: return pageStyles ? pageStyles.warningColor : "#e0c000"
        case 4: return pageStyles ? pageStyles.alarmColor : alarmText
        default: return textColor
        }
    }
    function restoreWidths() {
        var widths = []
        for (var i = 0; i < columns.length; ++i)
            widths.push(columns[i].width * sf)
        if (manager) {
            var stored = manager.getColumnsWidth("RoutePlaningTable")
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
            manager.setColumnsWidth("RoutePlaningTable", columnWidths)
    }
    function isSelected(row) {
        return selectedRows.indexOf(row) >= 0
    }
    function selectRow(row, extend) {
        if (row < 0)
            return
        currentRow = row
        if (!(multiSelect || extend)) {
            selectedRows = [row]
            return
        }
        var rowsNow = selectedRows.slice()
        var at = rowsNow.indexOf(row)
        if (extend && rowsNow.length > 0) {
            var from = rowsNow[rowsNow.length - 1]
            for (var r = Math.min(from, row); r <= Math.max(from, row); ++r) {
                if (rowsNow.indexOf(r) < 0)
                    rowsNow.push(r)
            }
        } else if (at >= 0) {
            rowsNow.splice(at, 1)
        } else {
            rowsNow.push(row)
        }
        selectedRows = rowsNow
    }
    // The rows an edit applies to: the selection, or the edited row when it is not selected.
    function editRows(row) {
        if (!isSelected(row))
            return [row]
        return selectedRows.slice().sort(function(a, b) { return a - b })
    }
    function selectAll() {
        var all = []
        for (var r = 0; r < rows; ++r)
            all.push(r)
        selectedRows = all
    }
    function clearSelection() {
        selectedRows = []
    }
    // Applies a number field on focus loss, Enter and Escape. A value the validator refuses
    // (out of range, or empty where empty is not 0) is not sent; either way the field shows the
    // stored value again.
    function applyEntry(field, row, role, emptyIsZero, toValue) {
        var empty = String(field.text).trim().length === 0
        if ((field.acceptableInput && !empty) || (empty && emptyIsZero)) {
            if (field.text !== field.shownText)
                send(editRows(row), role, empty ? 0 : toValue(field.text))
        }
        field.text = Qt.binding(function() { return field.shownText })
    }
    function send(rowsToEdit, role, value) {
        if (editModel)
            editModel.wpDataNewValue(rowsToEdit, role, value)
    }
    function onCheckClicked() {
        var off = editModel.getOffCheckSettings()
        if (off.length === 0) {
            editModel.btnCheckRouteClicked()
            return
        }
        auditDialog.text = off.join("\n")
        auditDialog.open()
    }
    function onPrintClicked() {
        if (!printer || !listModel)
            return
        printer.setPrevMode(listModel.widgetMode)
        printer.prepareRouteToPrint()
        listModel.setWidgetMode(9)
    }
    function refreshName() {
        nameField.text = editModel ? editModel.editRouteName() : ""
    }

    // The chart edits the route while the page is shown; the state is left once, however the
    // page goes (hidden, then destroyed).
    property bool routeStateOn: false
    function enterRouteState() {
        if (!routeStateOn && typeof sdkView !== "undefined") {
            routeStateOn = true
            sdkView.activateState(2)
        }
    }
    function leaveRouteState() {
        if (routeStateOn && typeof sdkView !== "undefined") {
            routeStateOn = false
            sdkView.deactivateState()
        }
    }

    Component.onCompleted: {
        restoreWidths()
        refreshName()
        if (visible)
            enterRouteState()
    }
    Component.onDestruction: leaveRouteState()
    onVisibleChanged: {
        if (visible)
            enterRouteState()
        else
            leaveRouteState()
    }

    Timer {
        id: recolour
        interval: 50
        onTriggered: page.colourTick++
    }
    Connections {
        target: page.editModel
        ignoreUnknownSignals: true
        function onRouteLoaded() { page.refreshName() }
        function onDataChanged() { recolour.restart() }
        function onModelReset() {
            page.clearSelection()
            recolour.restart()
        }
        function onRowsRemoved() { page.clearSelection() }
        function onSelectWp(index) {
            page.multiSelect = false
            page.clearSelection()
            page.selectRow(index, false)
            table.positionViewAtIndex(index, ListView.Contain)
        }
    }

    Shortcut {
        sequence: StandardKey.SelectAll
        enabled: page.visible && !page.modelBusy
        onActivated: page.selectAll()
    }

    Row {
        id: titleRow
        x: 10 * page.sf
        height: 34 * page.sf
        spacing: 8 * page.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Route planning:")
            font.pixelSize: 16 * page.sf
            font.bold: true
            color: page.textColor
        }
        TextField {
            id: nameField
            objectName: "routeNameField"
            anchors.verticalCenter: parent.verticalCenter
            width: 260 * page.sf
            height: 30 * page.sf
            maximumLength: 40
            validator: RegularExpressionValidator { regularExpression: /[A-Za-zА-яЁё0-9 \-]*/ }
            selectByMouse: true
            onActiveFocusChanged: {
                if (!activeFocus && page.editModel)
                    page.editModel.setEditRouteName(text)
                if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                    KeyboardModel.isKeyboardVisible = activeFocus
            }
            onAccepted: focus = false
        }
        Text {
            id: infoLine
            objectName: "planingDistance"
            anchors.verticalCenter: parent.verticalCenter
            leftPadding: 20 * page.sf
            text: qsTr("DISTANCE: ") + page.distanceText(page.editModel ? page.editModel.fullDistance : 0) + " "
                  + page.distanceUnit
            color: page.textColor
            font.pixelSize: 14 * page.sf
        }
        BusyIndicator {
            objectName: "planingBusy"
            anchors.verticalCenter: parent.verticalCenter
            width: 28 * page.sf
            height: 28 * page.sf
            running: page.modelBusy
            visible: running
        }
    }

    Grid {
        id: buttons
        objectName: "planingButtons"
        enabled: !page.modelBusy && !page.dialogOpen
        anchors.top: titleRow.bottom
        anchors.right: parent.right
        anchors.margins: 4 * page.sf
        columns: 4
        spacing: 4 * page.sf
        readonly property real buttonWidth: 108 * page.sf
        readonly property real buttonHeight: 32 * page.sf
        Button {
            objectName: "createWpButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Create WP")
            onClicked: page.editModel.btnCreateWpClicked()
        }
        Button {
            objectName: "deleteWpButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Delete WP")
            enabled: page.selectedRows.length > 0
            onClicked: {
                page.editModel.btnDeleteWpClicked(page.selectedRows.slice().sort(function(a, b) { return a - b }))
                page.clearSelection()
            }
        }
        Button {
            objectName: "selectButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: page.multiSelect ? qsTr("Select") + " (" + page.selectedRows.length + ")" : qsTr("Select")
            checkable: true
            checked: page.multiSelect
            onClicked: page.multiSelect = checked
        }
        Button {
            objectName: "checkRouteButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Check route")
            enabled: page.rows > 1
            onClicked: page.onCheckClicked()
        }
        Button {
            objectName: "calculateXtdButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Calculate XTD")
            enabled: page.rows > 1
            onClicked: xtdDialog.open()
        }
        Button {
            objectName: "scheduleButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Schedule")
            onClicked: page.listModel.setWidgetMode(11)
        }
        Button {
            objectName: "printRouteButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Print")
            enabled: page.printer !== null
            onClicked: page.onPrintClicked()
        }
        Button {
            objectName: "eventMarksButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Events")
            enabled: page.currentRow >= 0 && page.currentRow < page.rows
            onClicked: {
                page.editModel.startEventMarkEdit(page.currentRow)
                page.listModel.setWidgetMode(7)
            }
        }
        Button {
            objectName: "checkSettingsButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Check settings")
            onClicked: {
                page.listModel.setWidgetMode(5)
                page.listModel.setPrevWidgetMode(1)
            }
        }
        Button {
            objectName: "saveRouteButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Save")
            enabled: nameField.text.length > 0 && page.rows >= 2
            onClicked: {
                if (page.editModel)
                    page.editModel.setEditRouteName(nameField.text)
                page.listModel.setWidgetMode(0)
                page.editModel.btnSaveEditRouteClicked()
            }
        }
        Button {
            objectName: "cancelRouteButton"
            width: buttons.buttonWidth
            height: buttons.buttonHeight
            text: qsTr("Cancel")
            onClicked: {
                page.listModel.setWidgetMode(0)
                page.editModel.btnCancelEditRouteClicked()
            }
        }
    }

    Item {
        id: tableArea
        objectName: "routePlaningTable"
        enabled: !page.modelBusy && !page.dialogOpen
        anchors.top: titleRow.bottom
        anchors.left: parent.left
        anchors.right: buttons.left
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
            objectName: "planingRows"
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
                readonly property bool selected: page.isSelected(index)
                readonly property var radius: model.turnRadiusRole
                objectName: "planingRow_" + index
                width: table.width
                height: 30 * page.sf
                color: selected ? (page.pageStyles ? page.pageStyles.highlight : "#9cc3e6")
                                : (index % 2 === 0 ? (page.pageStyles ? page.pageStyles.buttonBackground : "#f4f6f8")
                                                   : (page.pageStyles ? page.pageStyles.panelBackground : "#e4e8ec"))

                Row {
                    height: parent.height
                    Item {
                        width: page.columnWidths[0]
                        height: parent.height
                        Text {
                            objectName: "dangerIcon_" + rowItem.row
                            anchors.centerIn: parent
                            text: page.dangerSymbol(model.dangerRole)
                            color: page.dangerColor(model.dangerRole)
                            font.pixelSize: 18 * page.sf
                            font.bold: true
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: model.dangerRole >= 2
                            onClicked: {
                                page.editModel.btnShowDangersClicked(rowItem.row)
                                page.listModel.setWidgetMode(6)
                            }
                        }
                    }
                    Item {
                        width: page.columnWidths[1]
                        height: parent.height
                        Button {
                            objectName: "locateButton_" + rowItem.row
                            anchors.centerIn: parent
                            width: Math.min(parent.width, 30 * page.sf)
                            height: 26 * page.sf
                            text: "\u25CE"
                            onClicked: page.editModel.wpCenterMap(rowItem.row)
                        }
                    }
                    Item {
                        width: page.columnWidths[2]
                        height: parent.height
                        Text {
                            anchors.centerIn: parent
                            text: model.indexRole
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                        }
                        MouseArea {
                            objectName: "indexCell_" + rowItem.row
                            anchors.fill: parent
                            onClicked: function(mouse) { page.selectRow(rowItem.row, (mouse.modifiers & Qt.ShiftModifier) !== 0) }
                        }
                    }
                    RoutesLatEdit {
                        objectName: "latEdit_" + rowItem.row
                        width: page.columnWidths[3]
                        height: parent.height
                        sf: page.sf
                        textColor: page.textColor
                        value: model.latRole
                        row: rowItem.row
                        onFocused: {
                            if (!rowItem.selected)
                                page.selectRow(rowItem.row, false)
                        }
                        onEdited: function(text) { page.send([rowItem.row], "latRole", text) }
                    }
                    RoutesLonEdit {
                        objectName: "lonEdit_" + rowItem.row
                        width: page.columnWidths[4]
                        height: parent.height
                        sf: page.sf
                        textColor: page.textColor
                        value: model.lonRole
                        row: rowItem.row
                        onFocused: {
                            if (!rowItem.selected)
                                page.selectRow(rowItem.row, false)
                        }
                        onEdited: function(text) { page.send([rowItem.row], "lonRole", text) }
                    }
                    TextField {
                        id: radiusField
                        objectName: "turnRadiusField_" + rowItem.row
                        width: page.columnWidths[5]
                        height: parent.height
                        property string shownText: page.smallText(rowItem.radius[0])
                        text: shownText
                        color: rowItem.radius[1] === false ? page.warningText : page.textColor
                        validator: DoubleValidator { bottom: 0; top: 999; notation: DoubleValidator.StandardNotation }
                        selectByMouse: true
                        onActiveFocusChanged: {
                            if (activeFocus && !rowItem.selected)
                                page.selectRow(rowItem.row, false)
                            if (!activeFocus)
                                page.applyEntry(radiusField, rowItem.row, "turnRadiusRole", false, page.smallToNm)
                            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                KeyboardModel.isKeyboardVisible = activeFocus
                        }
                        Keys.onReturnPressed: page.applyEntry(radiusField, rowItem.row, "turnRadiusRole", false, page.smallToNm)
                        Keys.onEnterPressed: page.applyEntry(radiusField, rowItem.row, "turnRadiusRole", false, page.smallToNm)
                        Keys.onEscapePressed: focus = false
                    }
                    TextField {
                        id: portField
                        objectName: "xtdPortField_" + rowItem.row
                        width: page.columnWidths[6]
                        height: parent.height
                        property string shownText: page.smallText(model.devPortRole)
                        text: shownText
                        color: page.colourTick >= 0 && page.editModel ? page.statusColor(page.editModel.getXtdStatus(true, rowItem.row))
                                                                      : page.textColor
                        validator: DoubleValidator { bottom: 0; top: 5000; notation: DoubleValidator.StandardNotation }
                        selectByMouse: true
                        onActiveFocusChanged: {
                            if (activeFocus && !rowItem.selected)
                                page.selectRow(rowItem.row, false)
                            if (!activeFocus)
                                page.applyEntry(portField, rowItem.row, "devPortRole", true, page.smallToNm)
                            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                KeyboardModel.isKeyboardVisible = activeFocus
                        }
                        Keys.onReturnPressed: page.applyEntry(portField, rowItem.row, "devPortRole", true, page.smallToNm)
                        Keys.onEnterPressed: page.applyEntry(portField, rowItem.row, "devPortRole", true, page.smallToNm)
                        Keys.onEscapePressed: focus = false
                    }
                    TextField {
                        id: stbdField
                        objectName: "xtdStbdField_" + rowItem.row
                        width: page.columnWidths[7]
                        height: parent.height
                        property string shownText: page.smallText(model.devStarRole)
                        text: shownText
                        color: page.colourTick >= 0 && page.editModel ? page.statusColor(page.editModel.getXtdStatus(false, rowItem.row))
                                                                      : page.textColor
                        validator: DoubleValidator { bottom: 0; top: 5000; notation: DoubleValidator.StandardNotation }
                        selectByMouse: true
                        onActiveFocusChanged: {
                            if (activeFocus && !rowItem.selected)
                                page.selectRow(rowItem.row, false)
                            if (!activeFocus)
                                page.applyEntry(stbdField, rowItem.row, "devStarRole", true, page.smallToNm)
                            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                KeyboardModel.isKeyboardVisible = activeFocus
                        }
                        Keys.onReturnPressed: page.applyEntry(stbdField, rowItem.row, "devStarRole", true, page.smallToNm)
                        Keys.onEnterPressed: page.applyEntry(stbdField, rowItem.row, "devStarRole", true, page.smallToNm)
                        Keys.onEscapePressed: focus = false
                    }
                    TextField {
                        id: speedField
                        objectName: "speedField_" + rowItem.row
                        width: page.columnWidths[8]
                        height: parent.height
                        property string shownText: page.speedText(model.plannedSpeedRole)
                        text: shownText
                        color: page.textColor
                        validator: DoubleValidator { bottom: 0; top: 999; notation: DoubleValidator.StandardNotation }
                        selectByMouse: true
                        onActiveFocusChanged: {
                            if (activeFocus && !rowItem.selected)
                                page.selectRow(rowItem.row, false)
                            if (!activeFocus)
                                page.applyEntry(speedField, rowItem.row, "plannedSpeedRole", false, page.speedToKn)
                            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                KeyboardModel.isKeyboardVisible = activeFocus
                        }
                        Keys.onReturnPressed: page.applyEntry(speedField, rowItem.row, "plannedSpeedRole", false, page.speedToKn)
                        Keys.onEnterPressed: page.applyEntry(speedField, rowItem.row, "plannedSpeedRole", false, page.speedToKn)
                        Keys.onEscapePressed: focus = false
                    }
                    Item {
                        width: page.columnWidths[9]
                        height: parent.height
                        Text {
                            objectName: "legGeometry_" + rowItem.row
                            anchors.centerIn: parent
                            text: model.legGeometryRole === 0 ? qsTr("RL") : qsTr("GC")
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                            ToolTip.visible: geometryArea.containsMouse && typeof TooltipControllerObj !== "undefined"
                                             && TooltipControllerObj !== null && TooltipControllerObj.enabled === true
                            ToolTip.text: typeof TooltipControllerObj !== "undefined" && TooltipControllerObj !== null
                                          ? TooltipControllerObj.getAbbrevStr(model.legGeometryRole === 0 ? 45 : 15) : ""
                        }
                        MouseArea {
                            id: geometryArea
                            objectName: "legGeometryCell_" + rowItem.row
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: {
                                if (!rowItem.selected)
                                    page.selectRow(rowItem.row, false)
                                page.send([rowItem.row], "legGeometryRole", model.legGeometryRole === 0 ? 1 : 0)
                            }
                        }
                    }
                    Item {
                        width: page.columnWidths[10]
                        height: parent.height
                        Text {
                            anchors.centerIn: parent
                            text: page.distanceText(model.legDistRole)
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                        }
                    }
                    Item {
                        width: page.columnWidths[11]
                        height: parent.height
                        Text {
                            anchors.centerIn: parent
                            text: Number(model.legBearRole).toFixed(1)
                            color: page.textColor
                            font.pixelSize: 13 * page.sf
                        }
                    }
                    Item {
                        width: page.columnWidths[12]
                        height: parent.height
                        Text {
                            objectName: "currentArrow_" + rowItem.row
                            anchors.centerIn: parent
                            text: model.isStreamUpRole ? "\u2193" : "\u2191"
                            color: page.textColor
                            font.pixelSize: 16 * page.sf
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: {
                                if (!rowItem.selected)
                                    page.selectRow(rowItem.row, false)
                                page.send([rowItem.row], "isStreamUpRole", !model.isStreamUpRole)
                            }
                        }
                    }
                    TextField {
                        objectName: "wpNameField_" + rowItem.row
                        width: page.columnWidths[13]
                        height: parent.height
                        text: model.nameRole
                        maximumLength: 40
                        validator: RegularExpressionValidator { regularExpression: /[A-Za-zА-яЁё0-9 ]*/ }
                        color: page.textColor
                        selectByMouse: true
                        onActiveFocusChanged: {
                            if (activeFocus && !rowItem.selected)
                                page.selectRow(rowItem.row, false)
                            if (typeof KeyboardModel !== "undefined" && KeyboardModel)
                                KeyboardModel.isKeyboardVisible = activeFocus
                        }
                        onEditingFinished: {
                            if (text !== model.nameRole)
                                page.send(page.editRows(rowItem.row), "nameRole", text)
                        }
                        Keys.onEscapePressed: focus = false
                    }
                }
            }
        }
    }

    SimpleDialog {
        id: auditDialog
        objectName: "planingAuditQuestion"
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Attention! Excluded from the audit:")
        applyText: qsTr("Check")
        onApplied: {
            close()
            page.editModel.btnCheckRouteClicked()
        }
        onCancelled: close()
    }
    SimpleDialog {
        id: xtdDialog
        objectName: "calculateXtdQuestion"
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Calculate route XTD?")
        applyText: qsTr("Calculate")
        onApplied: {
            close()
            page.editModel.calculateXTD()
        }
        onCancelled: close()
    }
}
