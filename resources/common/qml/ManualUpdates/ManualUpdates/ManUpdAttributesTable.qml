import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The "Attribute"/"Value" table over an attributes model: each row loads the editor of its
// value kind, and the header's add button offers the attributes that may still be added.
Rectangle {
    id: table

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    property var attributesModel: null
    property bool addEnabled: true

    readonly property var editors: ({
        "Text": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdTextEdit.qml",
        "Combobox": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdCbEdit.qml",
        "Number": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdNumberEdit.qml",
        "Date": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdDateEdit.qml",
        "PerDate": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdPerDateEdit.qml"
    })

    color: "#22303d"
    border.color: "#45586a"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * table.sf
        spacing: 4 * table.sf

        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.preferredWidth: table.width * 0.4
                text: qsTr("Attribute")
                font.bold: true
                color: "white"
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Value")
                font.bold: true
                color: "white"
            }
            Button {
                objectName: "attributesTable.add"
                text: "+"
                enabled: table.addEnabled && table.attributesModel !== null
                implicitWidth: 36 * table.sf
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Select attributes")
                onClicked: selectAttributes.open()
            }
        }

        ListView {
            id: rows
            objectName: "attributesTable.rows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4 * table.sf
            model: table.attributesModel
            delegate: RowLayout {
                id: row
                objectName: "attributeRow_" + AttrNameRole
                width: ListView.view.width
                property var rowValues: DataRole
                Label {
                    objectName: "attributeName_" + AttrNameRole
                    Layout.preferredWidth: table.width * 0.4
                    text: AttrNameRole
                    elide: Text.ElideRight
                    color: "white"
                }
                Loader {
                    id: editorLoader
                    objectName: "attributeEditor_" + AttrNameRole
                    Layout.fillWidth: true
                    source: table.editors[TypeRole] !== undefined ? table.editors[TypeRole] : ""
                    onLoaded: {
                        item.attrName = AttrNameRole
                        item.editable = Qt.binding(function() { return !ReadOnlyRole })
                        item.listed = Qt.binding(function() { return ListedRole })
                        item.mandatory = Qt.binding(function() { return IsMandotaryRole })
                        item.availableData = Qt.binding(function() { return AvailableDataRole })
                        item.values = Qt.binding(function() { return row.rowValues })
                    }
                    Connections {
                        target: editorLoader.item
                        ignoreUnknownSignals: true
                        function onAddValueRequested() { table.attributesModel.addValue(AttrNameRole) }
                        function onRemoveValueRequested(index) { table.attributesModel.removeValue(AttrNameRole, index) }
                        function onValueEdited(index, value) { table.attributesModel.setNewValue(AttrNameRole, index, value) }
                        function onRemoveAttributeRequested() { table.attributesModel.removeAttribute(AttrNameRole) }
                    }
                }
            }
        }
    }

    ManUpdSelectDialog {
        id: selectAttributes
        objectName: "selectAttributes"
        title: qsTr("Select attributes")
        names: table.attributesModel !== null ? table.attributesModel.availableAttributes : []
        onAccepted: table.attributesModel.addNewAttributes(names)
    }
}
