import QtQuick 2.15
import QtQuick.Controls 2.15

// A marker's longitude in its table cell: degrees and minutes in the field, the hemisphere in
// the label beside it. Enter, leaving the field or a click on the label (which turns the
// hemisphere) sends the field and the label to the model.
Row {
    id: edit

    property string value: ""          // as the table shows it: "DDD°MM.MMM'E"
    property int row: -1
    property var model: null
    property real sf: 1
    property color textColor: "black"
    readonly property alias field: field
    readonly property alias hemisphere: label.text

    // The table refreshes its rows with every own-ship position: what is being typed stays until
    // it is committed or the field is left.
    function shownDegrees() { return value.length > 2 ? value.slice(0, -2) : "" }
    function shownHemisphere() { return value.length > 2 && value.charAt(value.length - 1) === "W" ? "'W" : "'E" }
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
            model.setMarkerLongitude(row, field.displayText + label.text)
    }

    spacing: 2 * sf
    TextField {
        id: field
        objectName: "markerLon" + edit.row
        width: 106 * edit.sf
        height: parent.height
        inputMask: "000\u00B000.000;0"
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
        objectName: "markerLonHemisphere" + edit.row
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        color: edit.textColor
        font.pixelSize: 13 * edit.sf
        MouseArea {
            anchors.fill: parent
            onClicked: {
                label.text = label.text === "'E" ? "'W" : "'E"
                edit.commit()
            }
        }
    }
}
