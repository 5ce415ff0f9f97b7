import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls.Styles 1.4
import QtQml.Models 2.15
import "qrc:/common/qml/Components"

// The charts collection: the installed datasets and their cells, with the switches for their
// display and frames, centring on a cell, its update history and the deletion of a dataset or
// a cell.
Item {
    id: page

    readonly property var senc: typeof SencModel !== "undefined" ? SencModel : null
    readonly property var treeModel: typeof SencTreeModel !== "undefined" ? SencTreeModel : null
    readonly property var widths: typeof TableViewManager !== "undefined" ? TableViewManager : null
    readonly property var common: typeof CommonModel !== "undefined" ? CommonModel : null
    readonly property bool tooltipsOn: typeof TooltipControllerObj !== "undefined" && TooltipControllerObj !== null
                                       && TooltipControllerObj.enabled === true
    readonly property string tableName: "ChartCollectionTree"
    readonly property bool rowSelected: tree.currentIndex.valid === true
    property string today: ""
    // Until the stored widths are applied, the columns' own initial widths are not stored.
    property bool restoring: true

    function refreshToday() {
        var format = common ? common.getDateFormat() : "dd.MM.yyyy"
        today = Qt.formatDate(new Date(), format)
    }
    function columnWidths() {
        var out = []
        for (var i = 0; i < tree.columnCount; ++i)
            out.push(Math.round(tree.getColumn(i).width))
        return out
    }
    function restoreWidths() {
        restoring = true
        var stored = widths ? widths.getColumnsWidth(tableName) : []
        if (stored.length === tree.columnCount) {
            for (var i = 0; i < stored.length; ++i)
                tree.getColumn(i).width = stored[i]
        }
        restoring = false
    }
    function saveWidths() {
        if (widths && !restoring)
            widths.setColumnsWidth(tableName, columnWidths())
    }
    function isCell(index) {
        return treeModel !== null && index.valid === true && !treeModel.rootIsParent(index)
    }
    // A row whose switch is off or partly on is switched on; one that is on is switched off.
    function switchOn(value) {
        return value === 1 || value === 2
    }
    function loadDatasets() {
        if (senc && visible)
            senc.loadDatasets()
    }

    objectName: "encsPage"
    onVisibleChanged: loadDatasets()
    Component.onCompleted: {
        refreshToday()
        // The tree view takes its columns when it completes itself: the widths after that.
        Qt.callLater(restoreWidths)
        loadDatasets()
    }

    component IconCell: Item {
        id: iconCell
        property string source: ""
        property string tip: ""
        signal clicked()
        Image {
            anchors.centerIn: parent
            width: 20 * sdkView.sf
            height: 20 * sdkView.sf
            sourceSize: Qt.size(width, height)
            source: iconCell.source
            visible: iconCell.source !== ""
        }
        MouseArea {
            id: iconMouse
            anchors.fill: parent
            enabled: iconCell.source !== ""
            hoverEnabled: true
            onClicked: iconCell.clicked()
        }
        ToolTipText {
            visible: page.tooltipsOn && iconMouse.containsMouse && iconCell.tip !== ""
            text: iconCell.tip
            x: parent.width
            y: parent.height
        }
    }

    C1.TreeView {
        id: tree
        objectName: "chartCollectionTree"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomBar.top }
        model: page.treeModel
        enabled: !deleteDialog.visible
        alternatingRowColors: true
        selectionMode: C1.SelectionMode.SingleSelection
        headerVisible: true
        selection: ItemSelectionModel { model: page.treeModel }
        onDoubleClicked: isExpanded(index) ? collapse(index) : expand(index)

        style: TreeViewStyle {
            backgroundColor: styles.panelBackground
            alternateBackgroundColor: styles.buttonBackground
            textColor: styles.textColor
            highlightedTextColor: "white"
            rowDelegate: Rectangle {
                height: 24 * sdkView.sf
                color: styleData.selected ? styles.highlight
                                          : (styleData.alternate ? styles.buttonBackground : styles.panelBackground)
            }
            headerDelegate: Rectangle {
                height: 28 * sdkView.sf
                color: styles.panelBackgroundAlt
                border.color: styles.lineColor
                Text {
                    anchors { fill: parent; leftMargin: 6 * sdkView.sf }
                    verticalAlignment: Text.AlignVCenter
                    text: styleData.value
                    color: styles.textColor
                    elide: Text.ElideRight
                    font.pixelSize: 12 * sdkView.sf
                    font.bold: true
                }
            }
        }

        itemDelegate: Text {
            verticalAlignment: Text.AlignVCenter
            leftPadding: 4 * sdkView.sf
            text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
            color: styleData.selected ? "white" : styles.textColor
            elide: Text.ElideRight
            font.pixelSize: 13 * sdkView.sf
        }

        C1.TableViewColumn {
            role: "coverRole"
            width: 55 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: IconCell {
                objectName: "coverIcon"
                source: styleData.value === 0 ? "qrc:/common/icons/Common/Frame_full.svg"
                      : styleData.value === 2 ? "qrc:/common/icons/Common/Frame_partial.svg"
                                              : "qrc:/common/icons/Common/Frame_off.svg"
                tip: qsTr("Cell frames")
                onClicked: page.treeModel.setDatasetFrameVisibility(styleData.index, page.switchOn(styleData.value))
            }
        }
        C1.TableViewColumn {
            role: "showRole"
            width: 30 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: IconCell {
                objectName: "showIcon"
                source: styleData.value === 0 ? "qrc:/common/icons/Common/Visible_full.svg"
                      : styleData.value === 2 ? "qrc:/common/icons/Common/Visible_partial.svg"
                                              : "qrc:/common/icons/Common/Visible_off.svg"
                tip: qsTr("Show on the chart")
                onClicked: page.treeModel.setDatasetVisibility(styleData.index, page.switchOn(styleData.value))
            }
        }
        C1.TableViewColumn {
            width: 30 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: IconCell {
                objectName: "locationIcon"
                source: page.isCell(styleData.index) ? "qrc:/common/icons/Common/Location.svg" : ""
                tip: qsTr("Go to chart")
                onClicked: page.treeModel.goToChart(styleData.index)
            }
        }
        C1.TableViewColumn { role: "nameRole"; title: qsTr("NAME"); width: 150 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn { role: "scaleRole"; title: qsTr("SCALE"); width: 80 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn {
            role: "editionRole"
            title: qsTr("EDITION")
            width: 70 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: Text {
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4 * sdkView.sf
                text: page.isCell(styleData.index) && styleData.value !== undefined ? styleData.value : ""
                color: styleData.selected ? "white" : styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
        }
        C1.TableViewColumn { role: "editionDateRole"; title: qsTr("ISSUE DATE"); width: 95 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn {
            role: "updateRole"
            title: qsTr("UPDATE NUMBER")
            width: 110 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: Item {
                readonly property bool cellRow: page.isCell(styleData.index)
                Text {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 4 * sdkView.sf }
                    text: parent.cellRow && styleData.value !== undefined ? styleData.value : ""
                    color: styleData.selected ? "white" : styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
                Image {
                    objectName: "updateHistoryButton"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 4 * sdkView.sf }
                    width: 18 * sdkView.sf
                    height: 18 * sdkView.sf
                    sourceSize: Qt.size(width, height)
                    source: "qrc:/common/icons/more.svg"
                    visible: parent.cellRow && Number(styleData.value) > 0
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.visible
                        onClicked: {
                            if (page.senc)
                                page.senc.prepareDatasetUpdateHistory(styleData.index)
                            widget.mode = 6
                        }
                    }
                }
            }
        }
        C1.TableViewColumn { role: "lastUpdateRole"; title: qsTr("UPDATE APP DATE"); width: 115 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn {
            role: "officialRole"
            title: qsTr("OFFICIAL")
            width: 80 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: Text {
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4 * sdkView.sf
                text: styleData.value === undefined || styleData.value === null ? ""
                    : (styleData.value ? qsTr("official") : qsTr("unofficial"))
                color: styleData.selected ? "white" : styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
        }
        C1.TableViewColumn { role: "infoRole"; title: qsTr("INFORMATION"); width: 150 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn { role: "certRole"; title: qsTr("PERMIT"); width: 100 * sdkView.sf; onWidthChanged: page.saveWidths() }
        C1.TableViewColumn {
            role: "actualRole"
            title: qsTr("FOR") + " " + page.today
            width: 120 * sdkView.sf
            onWidthChanged: page.saveWidths()
            delegate: Text {
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4 * sdkView.sf
                text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
                font.bold: styleData.value === qsTr("Outdated")
                color: styleData.selected ? "white" : styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
        }
    }

    Item {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 38 * sdkView.sf

        SencButton {
            id: deleteButton
            objectName: "sencDeleteButton"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 4 * sdkView.sf }
            text: qsTr("Delete")
            enabled: page.rowSelected && page.treeModel !== null && page.treeModel.availableToModify(tree.currentIndex)
                     && widget.isMaster
            onClicked: deleteDialog.open(page.treeModel.getNameByIndex(tree.currentIndex))
        }
    }

    Rectangle {
        id: deleteDialog
        objectName: "deleteDatasetDialog"
        property string name: ""
        function open(datasetName) {
            name = datasetName
            visible = true
        }
        visible: false
        anchors.centerIn: parent
        width: Math.max(320 * sdkView.sf, dialogTitle.implicitWidth + 24 * sdkView.sf)
        height: dialogContent.implicitHeight + 24 * sdkView.sf
        color: styles.panelBackgroundAlt
        border.color: styles.buttonBorder
        radius: styles.radius
        z: 10

        Column {
            id: dialogContent
            anchors { fill: parent; margins: 12 * sdkView.sf }
            spacing: 10 * sdkView.sf
            Text {
                id: dialogTitle
                objectName: "deleteDatasetTitle"
                text: qsTr("Delete dataset: ") + deleteDialog.name + "?"
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
            }
            Row {
                spacing: 8 * sdkView.sf
                SencButton {
                    objectName: "deleteDatasetApply"
                    text: qsTr("Delete")
                    onClicked: {
                        var index = tree.currentIndex
                        tree.selection.clear()
                        tree.__currentRow = -1
                        deleteDialog.visible = false
                        page.treeModel.deleteDataset(index)
                    }
                }
                SencButton {
                    objectName: "deleteDatasetCancel"
                    text: qsTr("Cancel")
                    onClicked: deleteDialog.visible = false
                }
            }
        }
    }
}
