import QtQuick 2.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/SDKControlElements"

// The indication bar over the chart. Its indications come with their own parts of the system;
// the scale selector (the radar range in radar mode) sits at its right end.
PendingPage {
    implicitHeight: 44 * sdkView.sf
    // The scale selector's list opens downwards over the chart.
    clip: false
    z: 1

    GroundCheckIndication {
        anchors.left: parent.left
        anchors.leftMargin: 8 * sdkView.sf
        anchors.top: parent.top
    }
    ComboboxScale {
        objectName: "comboboxScale"
        visible: !sdkView.radarModeOn
        anchors.right: parent.right
        anchors.top: parent.top
        scene: sdkView.sceneByName("main")
    }
    ComboboxScaleRadarMode {
        objectName: "comboboxScaleRadarMode"
        visible: sdkView.radarModeOn
        anchors.right: parent.right
        anchors.top: parent.top
    }
}
