import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"

// Each value of eight characters (YYYYMMDD) shown as YYYY.MM.DD, any other as nothing; a click
// opens a calendar, whose day is stored as YYYYMMDD.
ManUpdEditorBase {
    id: editor

    function shown(value) {
        var text = value === undefined || value === null ? "" : String(value)
        return text.length === 8 ? text.substr(0, 4) + "." + text.substr(4, 2) + "." + text.substr(6, 2) : ""
    }
    // "dd.MM.yyyy" as "yyyyMMdd".
    function stored(text) {
        var parts = String(text).split(".")
        return parts.length === 3 ? parts[2] + parts[1] + parts[0] : ""
    }
    function calendarText(value) {
        var text = shown(value)
        return text === "" ? "" : text.substr(8, 2) + "." + text.substr(5, 2) + "." + text.substr(0, 4)
    }

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        ColumnLayout {
            Layout.fillWidth: true
            Repeater {
                model: editor.values.length
                delegate: Button {
                    objectName: editor.attrName + ".date_" + index
                    Layout.fillWidth: true
                    enabled: editor.editable
                    text: editor.shown(editor.values[index])
                    onClicked: calendar.openFor(editor.calendarText(editor.values[index]))
                }
            }
        }
        ManUpdRemoveButton {
            objectName: editor.attrName + ".remove"
            visible: !editor.mandatory
            onClicked: editor.removeAttributeRequested()
        }
    }

    CalendarPicker {
        id: calendar
        objectName: editor.attrName + ".calendar"
        parent: Overlay.overlay
        onAccepted: editor.valueEdited(0, editor.stored(text))
    }
}
