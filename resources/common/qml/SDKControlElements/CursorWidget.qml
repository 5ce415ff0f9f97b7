import QtQuick 2.15

// The cursor's position on the chart with its bearing and distance from the own ship. A click
// on the coordinates emits `coordinatesClicked`.
Rectangle {
    id: widget

    property string latitudeText: "--"
    property string longitudeText: "--"
    property real bearing: NaN
    property real distance: NaN

    signal coordinatesClicked()

    implicitHeight: 64 * sdkView.sf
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
            text: qsTr("BRG") + " " + (isNaN(widget.bearing) ? "--" : widget.bearing.toFixed(1) + "\u00b0")
                  + "  " + qsTr("RNG") + " " + (isNaN(widget.distance) ? "--" : widget.distance.toFixed(2) + " NM")
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
        }
    }
}
