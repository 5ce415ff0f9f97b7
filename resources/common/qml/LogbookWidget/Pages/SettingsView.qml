import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import "qrc:/common/qml/LogbookWidget/Components"

// The settings journal: one row per setting, one column per record of the page; the table is
// built again whenever the page changes.
Item {
    id: page

    readonly property var pageModel: typeof LogbookSettingsModel !== "undefined" ? LogbookSettingsModel : null
    property real captionWidth: 300 * sdkView.sf

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function tooltip(index) { return pageModel ? pageModel.getTooltip(index) : "" }

    Component.onCompleted: {
        logbook.titleText = qsTr("Settings log")
        logbook.isTableWithSettings = false
        logbook.canShowObjects = false
        logbook.tableIsSplitOnPages = true
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = false
    }
    Connections {
        target: page.pageModel
        function onBusyChanged(busy) { logbook.isUpdating = busy }
        function onResetTable() {
            tableLoader.active = false
            tableLoader.active = true
        }
    }

    Component {
        id: columnComponent
        C1.TableViewColumn {
            property int columnIndex: 0
            delegate: Item {
                id: cell
                // The caption's abbreviation explained, when tooltips are on.
                readonly property string tooltip: columnIndex === 0 && styleData.row >= 0
                                                  && typeof TooltipControllerObj !== "undefined"
                                                  && TooltipControllerObj.enabled ? page.tooltip(styleData.row) : ""
                objectName: columnIndex === 0 ? "LogbookSettingsCaption" : ""
                HoverHandler { id: cellHover }
                ToolTip {
                    objectName: "LogbookSettingsCaptionTooltip"
                    visible: cellHover.hovered && cell.tooltip !== ""
                    text: cell.tooltip
                    delay: 500
                }
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: columnIndex === 0 ? 3 : 0
                    visible: typeof styleData.value === "string"
                    text: typeof styleData.value === "string" ? styleData.value : ""
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14 * sdkView.sf
                    font.weight: Font.DemiBold
                    color: styles.textColor
                }
                ComboBox {
                    anchors.fill: parent
                    visible: columnIndex > 0 && (styleData.row === 11 || styleData.row === 12)
                             && typeof styleData.value === "object" && styleData.value !== null
                    model: visible ? styleData.value : []
                    onActivated: currentIndex = 0
                }
                Rectangle { anchors.right: parent.right; width: 1; height: parent.height; color: "black" }
            }
        }
    }

    Loader {
        id: tableLoader
        objectName: "LogbookSettingsTableLoader"
        anchors.fill: parent
        sourceComponent: LogbookTable {
            id: table
            objectName: "LogbookSettingsTable"
            model: page.pageModel
            section.property: ""
            Component.onCompleted: {
                if (!page.pageModel)
                    return
                var count = page.pageModel.columnCount()
                for (var i = 0; i < count; ++i) {
                    var column = columnComponent.createObject(table, {
                        role: "value" + i,
                        title: page.pageModel.getColumnTitle(i),
                        width: i === 0 ? page.captionWidth : 100 * sdkView.sf,
                        columnIndex: i
                    })
                    table.addColumn(column)
                }
            }
            Component.onDestruction: {
                if (table.columnCount > 0)
                    page.captionWidth = table.getColumn(0).width
            }
            headerDelegate: Rectangle {
                height: 54 * sdkView.sf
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
            }
        }
    }
}
