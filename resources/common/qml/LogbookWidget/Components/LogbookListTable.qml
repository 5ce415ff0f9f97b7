import QtQuick 2.15
import QtQuick.Controls 2.15 as C2

// The table of a page that lists a day of records or more, with the look of LogbookTable
// (date sections, alternating rows, the selected row highlighted, a bold header with tooltips,
// columns the navigator widens by dragging their edge) and the calls its page makes, on a plain
// list view. The view's rows only hold row contents, a rectangle and one text per shown column,
// which the table keeps in a pool: a swap of the day makes the view's light rows again and
// gives the pooled contents their new texts, instead of making every cell again. The columns
// are LogbookTableColumn objects; a column's `format` turns a value into its text.
FocusScope {
    id: table

    property var model
    property string sectionRole: "dateRole"
    // Header tooltips by column index.
    property var headerTooltips: ({})
    property bool alternatingRowColors: true
    property alias currentRow: view.currentIndex
    readonly property int rowCount: view.count
    readonly property int columnCount: columns.length
    // The selected row, -1 for none.
    property int selectedRow: -1
    // The column objects declared inside the table, in their order, and those shown.
    property var columns: []
    readonly property var shownColumns: columns.filter(function (column) { return column.visible })
    readonly property real columnsWidth: {
        var width = 0
        for (var i = 0; i < shownColumns.length; ++i)
            width += shownColumns[i].width
        return width
    }
    readonly property real rowHeight: 30 * sdkView.sf
    readonly property font cellFont: Qt.font({ pixelSize: Math.round(14 * sdkView.sf), weight: Font.DemiBold })
    readonly property font plainCellFont: Qt.font({ pixelSize: Math.round(14 * sdkView.sf), weight: Font.Normal })
    readonly property color textColor: styles.textColor

    signal clicked(int row)
    signal doubleClicked(int row)
    signal activated(int row)

    // The texts of a row's shown cells from the row's model object.
    function rowTexts(rowModel) {
        var texts = []
        for (var i = 0; i < shownColumns.length; ++i) {
            var column = shownColumns[i]
            var value = rowModel[column.role]
            texts.push(column.format ? column.format(value)
                                     : (value === undefined || value === null ? "" : String(value)))
        }
        return texts
    }
    // The pool of row contents no row of the view holds.
    property var rowContentPool: []
    function takeRowContent() {
        if (rowContentPool.length > 0)
            return rowContentPool.pop()
        return rowContent.createObject(table)
    }
    function giveBackRowContent(content) {
        if (!content)
            return
        content.visible = false
        content.parent = table
        rowContentPool.push(content)
    }
    function getColumn(index) { return index >= 0 && index < columns.length ? columns[index] : null }
    function positionViewAtRow(row, mode) { view.positionViewAtIndex(row, mode) }
    function rowAt(x, y) {
        var point = table.mapToItem(view.contentItem, x, y)
        return view.indexAt(point.x, point.y)
    }
    // Selects the row and brings it to the middle of the view.
    function selectAndCentre(row) {
        selectedRow = -1
        if (row < 0 || row >= rowCount)
            return
        selectedRow = row
        currentRow = row
        positionViewAtRow(row, ListView.Center)
    }
    function select(row) {
        if (row < 0 || row >= rowCount)
            return
        selectedRow = row
        currentRow = row
    }
    // The row above or below the current one, kept in view.
    function moveSelection(step) {
        if (rowCount === 0)
            return
        select(Math.max(0, Math.min(rowCount - 1, currentRow + step)))
        positionViewAtRow(currentRow, ListView.Contain)
    }

    Component.onCompleted: {
        var found = []
        for (var i = 0; i < data.length; ++i) {
            var object = data[i]
            if (object && object.role !== undefined && object.title !== undefined && object.width !== undefined)
                found.push(object)
        }
        columns = found
    }

    Keys.onUpPressed: moveSelection(-1)
    Keys.onDownPressed: moveSelection(1)

    Rectangle {
        anchors.fill: parent
        color: styles.buttonBackground
    }

    Component {
        id: rowContent
        Rectangle {
            id: content
            objectName: "LogbookTableRow"
            property int row: -1
            property var texts: []
            visible: false
            width: view.contentWidth
            height: table.rowHeight
            color: row >= 0 && row === table.selectedRow ? styles.highlight
                 : (table.alternatingRowColors && row % 2 === 1 ? styles.panelBackground : styles.buttonBackground)
            Row {
                Repeater {
                    model: table.shownColumns
                    Text {
                        objectName: "LogbookTableCell"
                        width: modelData.width
                        height: table.rowHeight
                        text: index < content.texts.length ? content.texts[index] : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: modelData.firstColumn ? 3 : 0
                        font: modelData.demiBold ? table.cellFont : table.plainCellFont
                        color: table.textColor
                    }
                }
            }
        }
    }

    ListView {
        id: view
        anchors.fill: parent
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.AutoFlickDirection
        contentWidth: Math.max(width, table.columnsWidth)
        currentIndex: -1
        // Rows beyond the view are made as it scrolls to them, not with each swap of the rows.
        cacheBuffer: 0
        model: table.model
        highlightFollowsCurrentItem: false
        // The arrow keys move the selection, the table's own.
        keyNavigationEnabled: false
        // Always there while the rows go beyond the view, as the navigator knows them.
        C2.ScrollBar.vertical: C2.ScrollBar {
            policy: view.contentHeight > view.height ? C2.ScrollBar.AlwaysOn : C2.ScrollBar.AsNeeded
        }
        C2.ScrollBar.horizontal: C2.ScrollBar {
            policy: view.contentWidth > view.width ? C2.ScrollBar.AlwaysOn : C2.ScrollBar.AsNeeded
        }

        section.property: table.sectionRole
        section.delegate: Rectangle {
            width: view.contentWidth
            height: 24 * sdkView.sf
            color: styles.panelBackgroundAlt
            Text {
                objectName: "LogbookTableSection"
                anchors.verticalCenter: parent.verticalCenter
                x: 3
                text: section
                font.bold: true
                font.pixelSize: 16 * sdkView.sf
                color: styles.textColor
            }
        }

        headerPositioning: ListView.OverlayHeader
        header: Rectangle {
            z: 3
            width: view.contentWidth
            height: 32 * sdkView.sf
            color: styles.panelBackgroundAlt
            Row {
                height: parent.height
                Repeater {
                    model: table.shownColumns
                    Rectangle {
                        id: header
                        readonly property int column: table.columns.indexOf(modelData)
                        // The abbreviation's meaning while the pointer rests on its title.
                        readonly property string tooltip: table.headerTooltips[column] !== undefined
                                                          ? String(table.headerTooltips[column]) : ""
                        objectName: "LogbookTableHeader"
                        width: modelData.width
                        height: parent.height
                        color: styles.panelBackgroundAlt
                        border.width: 1
                        border.color: styles.lineColor
                        Text {
                            anchors.fill: parent
                            anchors.leftMargin: 3
                            verticalAlignment: Text.AlignVCenter
                            text: modelData.title
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 16 * sdkView.sf
                            color: styles.textColor
                        }
                        MouseArea {
                            id: hover
                            anchors.fill: parent
                            hoverEnabled: true
                            // A press on a title is no press on the row under the header.
                            acceptedButtons: Qt.LeftButton
                        }
                        // The right edge widens or narrows the column.
                        MouseArea {
                            objectName: "LogbookTableHeaderEdge"
                            property real pressX: 0
                            property real pressWidth: 0
                            anchors.right: parent.right
                            width: 8 * sdkView.sf
                            height: parent.height
                            enabled: modelData.resizable
                            cursorShape: Qt.SizeHorCursor
                            preventStealing: true
                            onPressed: {
                                pressX = mapToItem(null, mouse.x, 0).x
                                pressWidth = modelData.width
                            }
                            onPositionChanged: {
                                if (pressed)
                                    modelData.width = Math.max(16 * sdkView.sf,
                                                               pressWidth + mapToItem(null, mouse.x, 0).x - pressX)
                            }
                        }
                        C2.ToolTip {
                            objectName: "LogbookTableHeaderTooltip"
                            visible: hover.containsMouse && header.tooltip !== ""
                            text: header.tooltip
                            delay: 500
                        }
                    }
                }
            }
        }

        // A row of the view only holds one of the table's row contents: a swap of the rows makes
        // the view's rows again, and their contents come back from the pool with their cells.
        delegate: Item {
            id: slot
            readonly property int row: index
            // The row's texts, column by column: made again when its data or the columns change.
            readonly property var texts: table.rowTexts(model)
            property Item content: null
            width: view.contentWidth
            height: table.rowHeight
            onRowChanged: if (content) content.row = row
            onTextsChanged: if (content) content.texts = texts
            Component.onCompleted: {
                content = table.takeRowContent()
                content.row = row
                content.texts = texts
                content.parent = slot
                content.visible = true
            }
            Component.onDestruction: table.giveBackRowContent(content)
        }

        // One area for every row: a row's own would be made again with each swap of the rows.
        MouseArea {
            parent: view.contentItem
            width: view.contentWidth
            height: view.contentHeight
            y: view.originY
            z: -1
            onClicked: {
                var row = view.indexAt(mouse.x, mouse.y + view.originY)
                table.forceActiveFocus()
                if (row < 0)
                    return
                table.select(row)
                table.clicked(row)
            }
            onDoubleClicked: {
                var row = view.indexAt(mouse.x, mouse.y + view.originY)
                if (row < 0)
                    return
                table.doubleClicked(row)
                table.activated(row)
            }
        }
    }
}
