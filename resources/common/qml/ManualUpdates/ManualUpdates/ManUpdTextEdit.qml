import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// One line holding the first value, at most 50 characters.
ManUpdEditorBase {
    id: editor
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        TextField {
            id: field
            objectName: editor.attrName + ".text"
            Layout.fillWidth: true
            maximumLength: 50
            enabled: editor.editable
            text: editor.values.length > 0 && editor.values[0] !== undefined && editor.values[0] !== null
                  ? String(editor.values[0]) : ""
            onTextEdited: editor.valueEdited(0, text)
        }
        ManUpdRemoveButton {
            objectName: editor.attrName + ".remove"
            visible: !editor.mandatory
            onClicked: editor.removeAttributeRequested()
        }
    }
}
