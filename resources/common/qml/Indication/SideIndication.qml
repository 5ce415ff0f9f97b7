import QtQuick 2.15

// The indication column for a layout with the bar at the side: the same AIS display
// indications and sound button as the top bar, one under the other.
Rectangle {
    id: column

    implicitWidth: 36 * sdkView.sf
    implicitHeight: content.implicitHeight + 8 * sdkView.sf
    color: styles.panelBackground

    Column {
        id: content
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 4 * sdkView.sf
        spacing: 4 * sdkView.sf

        StatusIndications {
            objectName: "sideStatusIndications"
            vertical: true
        }
        SoundButton {
            objectName: "sideSoundButton"
        }
    }
}
