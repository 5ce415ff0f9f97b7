import QtQuick 2.15
import QtQuick.Controls 2.15

// The cursor's position on the chart with its bearing and distance from the own ship. A click
// on the coordinates emits `coordinatesClicked`.
Rectangle {
    id: widget

    property string latitudeText: "00\u00b000.000"
    property string longitudeText: "000\u00b000.000"
    property real bearing: 0
    property real distance: 0

    // One decimal, three integer digits: 7.25 gives "007.3".
    function bearingText(value) {
        var text = Number(value).toFixed(1)
        while (text.indexOf(".") < 3)
            text = "0" + text
        return text
    }

    signal coordinatesClicked()

    implicitHeight: 76 * sdkView.sf
    color: styles.panelBackground

    Column {
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        spacing: 2 * sdkView.sf

        Item {
            width: parent.width
            height: coordinates.implicitHeight

            Column {
                id: coordinates
                width: parent.width
                Text {
                    objectName: "cursorLatitude"
                    text: widget.latitudeText
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                    font.family: fontDroid.name
                }
                Text {
                    objectName: "cursorLongitude"
                    text: widget.longitudeText
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                    font.family: fontDroid.name
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: widget.coordinatesClicked()
            }
        }
        Text {
            objectName: "cursorBearing"
            text: "BRG " + widget.bearingText(widget.bearing) + "\u00b0"
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
            ToolTip.visible: bearingHover.containsMouse && ToolTip.text.length > 0
            ToolTip.text: sdkView.tooltipText("BRG")
            MouseArea { id: bearingHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
        Text {
            objectName: "cursorDistance"
            text: "DIST " + helpMethods.checkDistanceRead(widget.distance).toFixed(1) + " " + helpMethods.unitDistanceLabel
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
            ToolTip.visible: distanceHover.containsMouse && ToolTip.text.length > 0
            ToolTip.text: sdkView.tooltipText("DIST")
            MouseArea { id: distanceHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
    }
}
