import QtQuick 2.15

// The radar's own range control: the range with the arrows that step it.
Rectangle {
    id: scale

    property real range: 0
    property bool upEnablded: true
    property bool downEnablded: true

    signal upClicked()
    signal downClicked()

    width: 290 * sdkView.sf
    height: 56 * sdkView.sf
    color: styles.panelBackgroundAlt
    border.color: styles.buttonBorder

    Text {
        anchors.left: parent.left
        anchors.leftMargin: 6 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Radar image range")
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
    Row {
        anchors.right: parent.right
        anchors.rightMargin: 6 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6 * sdkView.sf
        Rectangle {
            objectName: "rangeDownButton"
            width: 30 * sdkView.sf
            height: 30 * sdkView.sf
            color: styles.buttonBackground
            border.color: styles.buttonBorder
            opacity: scale.downEnablded ? 1.0 : 0.5
            Text { anchors.centerIn: parent; text: "▼"; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            MouseArea { anchors.fill: parent; enabled: scale.downEnablded; onClicked: scale.downClicked() }
        }
        Text {
            objectName: "rangeValue"
            width: 60 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            horizontalAlignment: Text.AlignHCenter
            text: helpMethods.checkDistanceRead(scale.range).toFixed(2) + "\n" + helpMethods.unitDistanceLabel
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
        }
        Rectangle {
            objectName: "rangeUpButton"
            width: 30 * sdkView.sf
            height: 30 * sdkView.sf
            color: styles.buttonBackground
            border.color: styles.buttonBorder
            opacity: scale.upEnablded ? 1.0 : 0.5
            Text { anchors.centerIn: parent; text: "▲"; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            MouseArea { anchors.fill: parent; enabled: scale.upEnablded; onClicked: scale.upClicked() }
        }
    }
}
