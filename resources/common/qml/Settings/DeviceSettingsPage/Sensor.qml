import QtQuick 2.15
import QtQuick.Controls 2.15

// The page of one sensor: what it sends, and the way back to the list.
Item {
    id: page

    objectName: "sensorPage"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null

    Button {
        id: backButton
        objectName: "sensorBackButton"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10 * sdkView.sf
        text: qsTr("Back")
        onClicked: if (page.model) page.model.editDevice(-1)
    }

    SensorMonitor {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.rightMargin: backButton.width + 20 * sdkView.sf
        anchors.margins: 10 * sdkView.sf
        formattedOnly: false
    }
}
