import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls.Styles 1.4
import QtQml.Models 2.15

// The tree page: one row per cell and feature, with its description, and a frame button for
// the rows that can be framed or marked on the chart.
C1.TreeView {
    id: view

    property var tree: null

    objectName: "objectInfoTree"
    model: tree
    headerVisible: false
    alternatingRowColors: true
    selectionMode: C1.SelectionMode.SingleSelection
    selection: ItemSelectionModel { id: selectionModel; model: view.tree }

    // The "Object" group and every row with an alias open as they come into view.
    function unfold(index) {
        if (!tree || !index || !index.valid)
            return
        var alias = tree.data(index, 258)
        if ((index === tree.getObjectsNodeIndex() || (alias !== undefined && alias !== ""))
                && !isExpanded(index))
            expand(index)
    }
    function unfoldAll() {
        if (!tree)
            return
        var groups = tree.getObjectsNodeIndex()
        expand(groups)
        for (var i = 0; i < tree.rowCount(groups); ++i)
            unfold(tree.index(i, 0, groups))
    }
    Connections {
        target: view.tree
        function onModelReset() { Qt.callLater(view.unfoldAll) }
    }
    Component.onCompleted: Qt.callLater(unfoldAll)

    onDoubleClicked: {
        if (isExpanded(index))
            collapse(index)
        else
            expand(index)
        tree.extendedInfoClicked(index)
    }

    style: TreeViewStyle {
        backgroundColor: styles.panelBackground
        alternateBackgroundColor: styles.buttonBackground
        textColor: styles.textColor
        rowDelegate: Rectangle {
            height: 44 * sdkView.sf
            color: styleData.selected ? styles.highlight
                                      : (styleData.alternate ? styles.buttonBackground : styles.panelBackground)
        }
    }

    C1.TableViewColumn {
        role: "infoRole"
        width: view.width - 50 * sdkView.sf
        delegate: Column {
            readonly property string name: view.tree ? String(view.tree.data(styleData.index, 257)) : ""
            readonly property string alias: view.tree ? String(view.tree.data(styleData.index, 258)) : ""
            Row {
                spacing: 8 * sdkView.sf
                Text {
                    text: parent.parent.name
                    color: styleData.selected ? "white" : styles.textColor
                    font.pixelSize: 12 * sdkView.sf
                    font.bold: true
                }
                Text {
                    text: parent.parent.alias
                    color: styleData.selected ? "white" : styles.textColor
                    font.pixelSize: 10 * sdkView.sf
                    font.bold: true
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            Text {
                width: view.width - 80 * sdkView.sf
                text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
                color: styleData.selected ? "white" : styles.textColor
                font.pixelSize: 11 * sdkView.sf
                elide: Text.ElideRight
            }
        }
    }
    C1.TableViewColumn {
        role: "highlightRole"
        width: 40 * sdkView.sf
        delegate: Image {
            readonly property string alias: view.tree ? String(view.tree.data(styleData.index, 258)) : ""
            objectName: "objectInfoFrame"
            visible: alias.length > 0
            width: 24 * sdkView.sf
            height: 24 * sdkView.sf
            sourceSize: Qt.size(width, height)
            source: styleData.value === true ? "qrc:/common/icons/Common/Frame_full.svg"
                                             : "qrc:/common/icons/Common/Frame_off.svg"
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    selectionModel.setCurrentIndex(styleData.index, ItemSelectionModel.ClearAndSelect)
                    view.tree.changeObjectHighlight(styleData.index)
                }
            }
        }
    }
}
