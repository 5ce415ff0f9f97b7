import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// One spin box per value, from 0 to 100 000 000.
ManUpdEditorBase {
    id: editor
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        ColumnLayout {
            Layout.fillWidth: true
            Repeater {
                model: editor.values.length
                delegate: SpinBox {
                    objectName: editor.attrName + ".number_" + index
                    Layout.fillWidth: true
                    editable: true
                    enabled: editor.editable
                    from: 0
                    to: 100000000
                    value: Number(editor.values[index]) || 0
                    onValueModified: editor.valueEdited(index, value)
                }
            }
        }
        ManUpdRemoveButton {
            objectName: editor.attrName + ".remove"
            visible: !editor.mandatory
            onClicked: editor.removeAttributeRequested()
        }
    }
}
