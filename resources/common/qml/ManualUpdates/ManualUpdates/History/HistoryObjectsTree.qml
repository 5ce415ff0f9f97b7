import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import QtQuick.Controls.Styles 1.4
import QtQml.Models 2.15

// The stored objects by cell as the history shows them: name, optionally whether the object
// updates a chart cell, its last operation, and per row the buttons to centre the chart on
// it, to edit it and to delete it. A double click folds a row in or out.
C1.TreeView {
    id: view

    property var history: null
    property bool showType: false
    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1

    signal locateClicked(var index)
    signal editClicked(var index)
    signal deleteClicked(var index)

    model: history
    headerVisible: true
    alternatingRowColors: true
    selectionMode: C1.SelectionMode.SingleSelection
    selection: ItemSelectionModel { id: selectionModel; model: view.history }

    onDoubleClicked: {
        if (isExpanded(index))
            collapse(index)
        else
            expand(index)
    }

    style: TreeViewStyle {
        backgroundColor: styles.panelBackground
        alternateBackgroundColor: styles.buttonBackground
        textColor: styles.textColor
        rowDelegate: Rectangle {
            height: 28 * view.sf
            color: styleData.selected ? styles.highlight
                                      : (styleData.alternate ? styles.buttonBackground : styles.panelBackground)
        }
    }

    C1.TableViewColumn {
        title: qsTr("NAME")
        role: "nameRole"
        width: view.width * (view.showType ? 0.32 : 0.42)
        delegate: Text {
            objectName: "historyRowName"
            text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
            color: styleData.selected ? "white" : styles.textColor
            font.pixelSize: 13 * view.sf
            font.bold: view.history ? view.history.nodeType(styleData.index) === 0 : false
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    C1.TableViewColumn {
        title: qsTr("TYPE")
        role: "muRole"
        visible: view.showType
        width: view.width * 0.16
        delegate: Text {
            text: styleData.value === true ? qsTr("Enc update") : ""
            color: styleData.selected ? "white" : styles.textColor
            font.pixelSize: 13 * view.sf
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    C1.TableViewColumn {
        title: qsTr("OPERATION")
        role: "editTimeRole"
        width: view.width * 0.32
        delegate: Text {
            text: styleData.value !== undefined && styleData.value !== null ? styleData.value : ""
            color: styleData.selected ? "white" : styles.textColor
            font.pixelSize: 13 * view.sf
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    C1.TableViewColumn {
        role: "showRole"
        width: view.width * 0.2
        delegate: Row {
            readonly property int type: view.history && styleData.index ? view.history.nodeType(styleData.index) : -1
            readonly property bool deleted: view.history && styleData.index ? view.history.getObjectDeleted(styleData.index) : true
            spacing: 4 * view.sf
            Button {
                objectName: "historyRow.locate"
                text: "\u25CE"
                visible: parent.type === 1
                width: 32 * view.sf
                height: 26 * view.sf
                onClicked: {
                    selectionModel.setCurrentIndex(styleData.index, ItemSelectionModel.ClearAndSelect)
                    view.locateClicked(styleData.index)
                }
            }
            Button {
                objectName: "historyRow.edit"
                text: "\u270E"
                visible: (parent.type === 1 || parent.type === 2) && !parent.deleted
                width: 32 * view.sf
                height: 26 * view.sf
                onClicked: view.editClicked(styleData.index)
            }
            Button {
                objectName: "historyRow.delete"
                text: "\u2716"
                visible: parent.type === 1 && !parent.deleted
                width: 32 * view.sf
                height: 26 * view.sf
                onClicked: view.deleteClicked(styleData.index)
            }
        }
    }
}
