import QtQuick 2.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/SDKControlElements"

// The indication bar over the chart: the AIS display indications, the sound button and the
// status button, which shows the status widget below the bar; the scale selector (the radar
// range in radar mode) sits at its right end.
Rectangle {
    id: bar

    readonly property alias statusWidgetShown: statusWidget.visible

    implicitHeight: 44 * sdkView.sf
    color: styles.panelBackground
    // The scale selector's list and the status widget open downwards over the chart and the
    // one-touch column, under the keyboard and the dialogs.
    clip: false
    z: 55

    Row {
        id: indications
        anchors.left: parent.left
        anchors.leftMargin: 6 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * sdkView.sf

        StatusIndications {
            objectName: "topStatusIndications"
            anchors.verticalCenter: parent.verticalCenter
        }
        Rectangle {
            width: 1
            height: 30 * sdkView.sf
            color: styles.lineColor
        }
        SoundButton {
            objectName: "topSoundButton"
            anchors.verticalCenter: parent.verticalCenter
        }
        IndicationLabel {
            objectName: "topStatusButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "i"
            on: true
            onClicked: statusWidget.visible = !statusWidget.visible
        }
    }

    SystemStatusWidget {
        id: statusWidget
        objectName: "systemStatusWidget"
        visible: false
        anchors.top: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 6 * sdkView.sf
        width: implicitWidth
        height: implicitHeight
        z: 5
        MouseArea {
            anchors.fill: parent
            onClicked: statusWidget.visible = false
        }
    }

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
