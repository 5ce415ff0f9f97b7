import QtQuick 2.15
import QtQuick.Controls 1.4
import QtQuick.Controls 2.15 as C2
import QtQuick.Controls.Styles 1.4

// The table every logbook page shows: rows grouped in sections by their date, alternating
// row colours, the selected row highlighted, and a bold header.
TableView {
    id: table

    property string sectionRole: "dateRole"
    // Header tooltips by column index.
    property var headerTooltips: ({})

    // Selects the row and brings it to the middle of the view.
    function selectAndCentre(row) {
        selection.clear()
        if (row < 0 || row >= rowCount)
            return
        selection.select(row)
        currentRow = row
        positionViewAtRow(row, ListView.Center)
    }

    alternatingRowColors: true
    section.property: sectionRole
    section.delegate: Rectangle {
        width: table.width
        height: 24 * sdkView.sf
        color: styles.panelBackgroundAlt
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 3
            text: section
            font.bold: true
            font.pixelSize: 16 * sdkView.sf
            color: styles.textColor
        }
    }
    rowDelegate: Rectangle {
        height: 30 * sdkView.sf
        color: styleData.selected ? styles.highlight
                                  : (styleData.alternate ? styles.panelBackground : styles.buttonBackground)
    }
    headerDelegate: Rectangle {
        id: header
        // The abbreviation's meaning while the pointer rests on its title.
        readonly property string tooltip: table.headerTooltips[styleData.column] !== undefined
                                          ? String(table.headerTooltips[styleData.column]) : ""
        objectName: "LogbookTableHeader"
        height: 32 * sdkView.sf
        color: styles.panelBackgroundAlt
        border.width: 1
        border.color: styles.lineColor
        Text {
            anchors.fill: parent
            anchors.leftMargin: 3
            verticalAlignment: Text.AlignVCenter
            text: styleData.value
            elide: Text.ElideRight
            font.bold: true
            font.pixelSize: 16 * sdkView.sf
            color: styles.textColor
        }
        C2.ToolTip {
            objectName: "LogbookTableHeaderTooltip"
            visible: styleData.containsMouse === true && header.tooltip !== ""
            text: header.tooltip
            delay: 500
        }
    }
}
