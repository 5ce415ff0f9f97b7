import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Each value as it is ("CCYYMMDD", "--MMDD" or "--MM"); a click opens the periodic-date picker.
ManUpdEditorBase {
    id: editor
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        Repeater {
            model: editor.values.length
            delegate: Button {
                objectName: editor.attrName + ".perdate_" + index
                Layout.fillWidth: true
                enabled: editor.editable
                text: editor.values[index] === undefined || editor.values[index] === null ? "" : String(editor.values[index])
                onClicked: picker.open()
            }
        }
    }

    ManUpdPerDatePicker {
        id: picker
        objectName: editor.attrName + ".picker"
        onApplied: editor.valueEdited(0, mask)
    }
}
