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
        // Person overboard, as the single-action bar's button.
        Rectangle {
            id: mobButton
            objectName: "sideMobButton"
            readonly property bool active: sdkView.sarModel !== null && sdkView.sarModel.isMOBActive === true
            width: 30 * sdkView.sf
            height: 30 * sdkView.sf
            radius: 3 * sdkView.sf
            color: active ? styles.alarmColor : "transparent"
            opacity: sdkView.sarModel !== null ? 1.0 : 0.5
            Image {
                anchors.fill: parent
                anchors.margins: 2 * sdkView.sf
                source: "qrc:/common/images/LeftButtons/" + styles.paletteFolder + "/Off/MOB.png"
                sourceSize: Qt.size(width, height)
            }
            MouseArea {
                anchors.fill: parent
                enabled: sdkView.sarModel !== null
                onClicked: sdkView.personOverboard()
            }
        }
    }
}
