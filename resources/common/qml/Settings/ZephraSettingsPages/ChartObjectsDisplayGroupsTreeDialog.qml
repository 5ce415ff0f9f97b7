import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls 2.15
import QtQuick.Controls.Styles 1.4
import QtQuick.Layouts 1.15

// The tree editor of every display group of the main chart: one tree per tab, each group with
// its check box; a click switches the group and its subgroups on the chart.
Rectangle {
    id: editor

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var objects: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    readonly property var treeModel: objects ? objects.getDisplayGroupTreeModel() : null

    signal saved()
    signal cancelled()

    function selectTree() {
        if (objects)
            objects.selectDisplayGroupTree(tabs.currentIndex)
    }

    color: "#2b3947"
    border.color: "#8090a0"
    radius: 4
    onVisibleChanged: if (visible) selectTree()

    ColumnLayout {
        anchors { fill: parent; margins: 8 * editor.sf }
        spacing: 6 * editor.sf
        TabBar {
            id: tabs
            objectName: "displayGroupsTabs"
            Layout.fillWidth: true
            onCurrentIndexChanged: editor.selectTree()
            TabButton { text: qsTr("Standard") }
            TabButton { text: qsTr("Other") }
            TabButton { text: qsTr("Text") }
        }
        C1.TreeView {
            id: tree
            objectName: "displayGroupsTree"
            Layout.fillWidth: true
            Layout.fillHeight: true
            model: editor.treeModel
            headerVisible: false
            frameVisible: false
            alternatingRowColors: true
            selectionMode: C1.SelectionMode.NoSelection
            onDoubleClicked: isExpanded(index) ? collapse(index) : expand(index)
            style: TreeViewStyle {
                backgroundColor: "#24313d"
                alternateBackgroundColor: "#2d3c4a"
                textColor: "white"
                rowDelegate: Rectangle {
                    height: 26 * editor.sf
                    color: styleData.alternate ? "#2d3c4a" : "#24313d"
                }
            }
            C1.TableViewColumn {
                role: "dataRole"
                width: tree.width - 20 * editor.sf
                delegate: Item {
                    CheckBox {
                        id: mark
                        objectName: "groupMark"
                        anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                        scale: 0.8
                        checked: styleData.value && styleData.value.length > 1 ? styleData.value[0] === true : false
                        nextCheckState: function() { return checkState }
                        onClicked: editor.treeModel.onGroupCheckboxClicked(styleData.index)
                    }
                    Text {
                        anchors { left: mark.right; verticalCenter: parent.verticalCenter }
                        text: styleData.value && styleData.value.length > 1 ? String(styleData.value[1]) : ""
                        color: "white"
                        font.pixelSize: 13 * editor.sf
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8 * editor.sf
            Button { objectName: "treeEditorSave"; text: qsTr("Save"); onClicked: editor.saved() }
            Button { objectName: "treeEditorCancel"; text: qsTr("Cancel"); onClicked: editor.cancelled() }
        }
    }
}
