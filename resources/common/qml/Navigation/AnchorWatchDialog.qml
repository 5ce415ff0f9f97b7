import QtQuick 2.15

// The anchor-watch settings. Their content comes with the own-ship display; until then the
// dialog only closes again.
Rectangle {
    id: dialog

    function open() {
        visible = true
    }
    function close() {
        visible = false
    }

    visible: false
    width: 360 * sdkView.sf
    height: 150 * sdkView.sf
    radius: 6 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    Text {
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 14 * sdkView.sf
        text: qsTr("Anchor watch")
        color: styles.textColor
        font.pixelSize: 17 * sdkView.sf
        font.bold: true
    }
    Rectangle {
        objectName: "anchorWatchClose"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 14 * sdkView.sf
        width: 110 * sdkView.sf
        height: 40 * sdkView.sf
        radius: 4 * sdkView.sf
        color: closeArea.pressed ? styles.buttonPressed : styles.buttonBackground
        border.color: styles.buttonBorder
        Text {
            anchors.centerIn: parent
            text: qsTr("Close")
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
        }
        MouseArea {
            id: closeArea
            anchors.fill: parent
            onClicked: dialog.close()
        }
    }
}
