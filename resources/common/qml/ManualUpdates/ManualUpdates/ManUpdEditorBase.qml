import QtQuick 2.15

// What every attribute editor of the "Attribute"/"Value" table takes and tells: the row's name,
// whether it may be edited, holds a list or is mandatory, the enumerated values (text to code),
// and the current values, always as a list. The table hands the requests to the model.
Item {
    id: editor

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    property string attrName: ""
    property bool editable: true
    property bool listed: false
    property bool mandatory: false
    property var availableData: ({})
    property var values: []

    signal addValueRequested()
    signal removeValueRequested(int index)
    signal valueEdited(int index, var value)
    signal removeAttributeRequested()

    implicitHeight: 36 * sf
}
