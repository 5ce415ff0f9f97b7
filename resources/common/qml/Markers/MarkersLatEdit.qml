import QtQuick 2.15
import QtQuick.Controls 2.15

// A marker's latitude in its table cell: degrees and minutes in the field, the hemisphere in
// the label beside it. Enter, leaving the field or a click on the label (which turns the
// hemisphere) sends the field and the label to the model.
Row {
    id: edit

    property string value: ""          // as the table shows it: "DD°MM.MMM'N"
    property int row: -1
    property var model: null
    property real sf: 1
    property color textColor: "black"
    readonly property alias field: field
    readonly property alias hemisphere: label.text

    function commit() {
        if (model)
            model.setMarkerLatitude(row, field.text + label.text)
    }

    spacing: 2 * sf
    TextField {
        id: field
        objectName: "markerLat" + edit.row
        width: 96 * edit.sf
        height: parent.height
        inputMask: "00\u00B000.000;0"
        text: edit.value.length > 2 ? edit.value.slice(0, -2) : ""
        font.pixelSize: 13 * edit.sf
        selectByMouse: true
        onAccepted: edit.commit()
        onActiveFocusChanged: if (!activeFocus && text !== edit.value.slice(0, -2)) edit.commit()
    }
    Text {
        id: label
        objectName: "markerLatHemisphere" + edit.row
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        text: edit.value.length > 2 && edit.value.charAt(edit.value.length - 1) === "S" ? "'S" : "'N"
        color: edit.textColor
        font.pixelSize: 13 * edit.sf
        MouseArea {
            anchors.fill: parent
            onClicked: {
                label.text = label.text === "'N" ? "'S" : "'N"
                edit.commit()
            }
        }
    }
}
