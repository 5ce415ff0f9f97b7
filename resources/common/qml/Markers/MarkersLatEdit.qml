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

    // The table refreshes its rows with every own-ship position: what is being typed stays until
    // it is committed or the field is left.
    function shownDegrees() { return value.length > 2 ? value.slice(0, -2) : "" }
    function shownHemisphere() { return value.length > 2 && value.charAt(value.length - 1) === "S" ? "'S" : "'N" }
    onValueChanged: {
        label.text = shownHemisphere()
        if (!field.activeFocus)
            field.text = shownDegrees()
    }
    Component.onCompleted: {
        field.text = shownDegrees()
        label.text = shownHemisphere()
    }

    // The mask's blank is "0", which the field's text leaves out wherever it stands: the digits
    // go as shown.
    function commit() {
        if (model)
            model.setMarkerLatitude(row, field.displayText + label.text)
    }

    spacing: 2 * sf
    TextField {
        id: field
        objectName: "markerLat" + edit.row
        width: 96 * edit.sf
        height: parent.height
        inputMask: "00\u00B000.000;0"
        font.pixelSize: 13 * edit.sf
        selectByMouse: true
        onAccepted: edit.commit()
        onActiveFocusChanged: {
            if (activeFocus)
                return
            if (displayText !== edit.shownDegrees())
                edit.commit()
            text = edit.shownDegrees()
        }
    }
    Text {
        id: label
        objectName: "markerLatHemisphere" + edit.row
        height: parent.height
        verticalAlignment: Text.AlignVCenter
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
