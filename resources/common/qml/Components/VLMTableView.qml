import QtQuick 2.15

// The console's table: a header with the column titles, the rows of a model, and column
// borders the user drags. The widths are kept per user under the table's object name: they
// come back on creation when their number matches the columns (a stored width below 10 is
// left at the column's default), and every change stores all of them in column order.
//
// columns: [{ title: "Name", role: "name", width: 120 }, ...]; the rows' cells show
// model[role] (item models) or modelData[role] (arrays of objects), or what cellDelegate
// makes of them: its item reads parent.row, parent.column, parent.role and parent.rowModel.
Item {
    id: table

    property var columns: []
    property alias model: rows.model
    property real sf: typeof sdkView !== "undefined" ? sdkView.sf : 1
    property var styles: null
    property real rowHeight: 30 * sf
    property real headerHeight: 32 * sf
    readonly property real minimumColumnWidth: 10
    // Cells made by the page instead of the text; null shows the text.
    property Component cellDelegate: null
    // Rows drawn highlighted.
    property var selectedRows: []
    property alias currentIndex: rows.currentIndex
    // The current widths, in column order.
    property var columnWidths: []
    readonly property real contentWidth: {
        var sum = 0
        for (var i = 0; i < columnWidths.length; ++i)
            sum += columnWidths[i]
        return sum
    }
    readonly property var manager: typeof TableViewManager !== "undefined" ? TableViewManager : null

    readonly property color textColor: styles ? styles.textColor : "#101418"
    readonly property color lineColor: styles ? styles.lineColor : "#a7b1bb"
    readonly property color headerColor: styles ? styles.panelBackgroundAlt : "#d2d8de"
    readonly property color rowColor: styles ? styles.buttonBackground : "#f4f6f8"
    readonly property color altRowColor: styles ? styles.panelBackground : "#e4e8ec"
    readonly property color selectedColor: styles ? styles.buttonPressed : "#9cc3e6"

    signal rowClicked(int row)
    // A press on a column's title (not on its border).
    signal headerClicked(int column)

    function defaultWidths() {
        var widths = []
        for (var i = 0; i < columns.length; ++i)
            widths.push(columns[i].width !== undefined ? Number(columns[i].width) : 100 * sf)
        return widths
    }
    function restoreWidths() {
        var widths = defaultWidths()
        if (manager) {
            var stored = manager.getColumnsWidth(objectName)
            if (stored.length === widths.length) {
                for (var i = 0; i < stored.length; ++i) {
                    if (stored[i] >= minimumColumnWidth)
                        widths[i] = stored[i]
                }
            }
        }
        columnWidths = widths
    }
    // Shows the width; true when it changed. A drag shows each step and stores once at its end.
    function resizeColumn(index, width) {
        var widths = columnWidths.slice()
        widths[index] = Math.max(minimumColumnWidth, Math.round(width))
        if (widths[index] === columnWidths[index])
            return false
        columnWidths = widths
        return true
    }
    function storeWidths() {
        if (manager)
            manager.setColumnsWidth(objectName, columnWidths)
    }
    function setColumnWidth(index, width) {
        if (resizeColumn(index, width))
            storeWidths()
    }
    function positionViewAtRow(row) {
        rows.positionViewAtIndex(row, ListView.Contain)
    }
    function cellText(rowModel, rowData, role) {
        if (rowModel !== undefined && rowModel !== null && rowModel[role] !== undefined)
            return rowModel[role]
        if (rowData !== undefined && rowData !== null && rowData[role] !== undefined)
            return rowData[role]
        return ""
    }

    Component.onCompleted: restoreWidths()
    onColumnsChanged: restoreWidths()

    clip: true

    Flickable {
        id: horizontal
        anchors.fill: parent
        contentWidth: Math.max(width, table.contentWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentWidth > width

        Rectangle {
            id: header
            objectName: "tableHeader"
            width: horizontal.contentWidth
            height: table.headerHeight
            color: table.headerColor
            z: 2

            Row {
                Repeater {
                    model: table.columns.length

                    Item {
                        width: table.columnWidths[index] !== undefined ? table.columnWidths[index] : 0
                        height: table.headerHeight
                        // A border's grip reaches into the next column: it stays above that
                        // column's title.
                        z: table.columns.length - index

                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 6 * table.sf
                            anchors.rightMargin: 6 * table.sf
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: table.columns[index].title
                            color: table.textColor
                            font.pixelSize: 14 * table.sf
                            font.bold: true
                        }
                        MouseArea {
                            objectName: "columnTitle" + index
                            anchors.fill: parent
                            onClicked: table.headerClicked(index)
                        }
                        // The column's right border, dragged to change its width.
                        MouseArea {
                            objectName: "columnBorder" + index
                            property real startX: 0
                            property real startWidth: 0
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.bottom: parent.bottom
                            width: 8 * table.sf
                            anchors.rightMargin: -width / 2
                            cursorShape: Qt.SplitHCursor
                            preventStealing: true
                            property bool resized: false
                            onPressed: function(mouse) {
                                startX = mapToItem(table, mouse.x, 0).x
                                startWidth = table.columnWidths[index]
                                resized = false
                            }
                            onPositionChanged: function(mouse) {
                                if (pressed && table.resizeColumn(index, startWidth + mapToItem(table, mouse.x, 0).x - startX))
                                    resized = true
                            }
                            onReleased: if (resized) table.storeWidths()
                            onCanceled: if (resized) table.storeWidths()
                        }
                        Rectangle {
                            anchors.right: parent.right
                            width: 1
                            height: parent.height
                            color: table.lineColor
                        }
                    }
                }
            }
        }

        ListView {
            id: rows
            objectName: "tableRows"
            anchors.top: header.bottom
            width: horizontal.contentWidth
            height: horizontal.height - header.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            delegate: Rectangle {
                id: rowItem
                readonly property var rowModel: typeof model !== "undefined" ? model : null
                readonly property var rowData: typeof modelData !== "undefined" ? modelData : null
                readonly property int rowIndex: index
                width: rows.width
                height: table.rowHeight
                color: table.selectedRows.indexOf(rowIndex) >= 0 ? table.selectedColor
                                                                 : (rowIndex % 2 === 0 ? table.rowColor : table.altRowColor)

                Row {
                    Repeater {
                        model: table.columns.length

                        Item {
                            width: table.columnWidths[index] !== undefined ? table.columnWidths[index] : 0
                            height: table.rowHeight

                            Text {
                                visible: table.cellDelegate === null
                                anchors.fill: parent
                                anchors.leftMargin: 6 * table.sf
                                anchors.rightMargin: 6 * table.sf
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                text: visible ? table.cellText(rowItem.rowModel, rowItem.rowData, table.columns[index].role) : ""
                                color: table.textColor
                                font.pixelSize: 14 * table.sf
                            }
                            Loader {
                                readonly property int row: rowItem.rowIndex
                                readonly property int column: index
                                readonly property string role: table.columns[index].role
                                readonly property var rowModel: rowItem.rowModel
                                anchors.fill: parent
                                active: table.cellDelegate !== null
                                sourceComponent: table.cellDelegate
                            }
                        }
                    }
                }
                MouseArea {
                    // Under the page's cells, which take their own clicks.
                    z: table.cellDelegate !== null ? -1 : 0
                    anchors.fill: parent
                    onClicked: table.rowClicked(rowItem.rowIndex)
                }
            }
        }
    }
}
