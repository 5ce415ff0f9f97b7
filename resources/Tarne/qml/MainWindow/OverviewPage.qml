import QtQuick 2.15
import SDKQMLGL 1.0
import vlm.settings 1.3
import "qrc:/common/qml/SDKControlElements"

// The first overview page: the small overview chart with its scale, the SOS banner of a DSC
// distress target, own-ship tracking and the zoom buttons.
Item {
    id: page

    readonly property alias scene: overviewScene
    property bool trackingEnabled: false
    property bool sosBlinkOn: false
    readonly property bool hasDistressTarget: sdkView.uswStationModel !== null
                                              && sdkView.uswStationModel.hasDistressTarget === true

    function refreshTracking() {
        trackingEnabled = sdkView.ecsValue(EcsSettings.OVERVIEW_OWNSHIP_TRACKING_ENABLED) === true
    }
    Component.onCompleted: refreshTracking()
    // The label shows the scale the scene starts with, then every change.
    Connections {
        target: Gui
        function onScenesReady() {
            scaleLabel.scale = overviewScene.sceneScale()
        }
    }
    Connections {
        target: sdkView.ecsSettings
        function onSettingChanged(setting, value) {
            if (setting === EcsSettings.OVERVIEW_OWNSHIP_TRACKING_ENABLED)
                page.refreshTracking()
        }
    }

    SceneFBO {
        id: overviewScene
        objectName: "overview"
        anchors.fill: parent
    }
    Connections {
        target: overviewScene
        ignoreUnknownSignals: true
        function onSceneScaleChanged(scale) {
            scaleLabel.scale = scale
            Gui.sceneScaleChanged("overview", scale)
        }
        function onSceneCenterChanged() {
            Gui.scenePositionChanged("overview", overviewScene.center)
        }
    }

    LabelOverviewScale {
        id: scaleLabel
        objectName: "overviewScaleLabel"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
    }

    Rectangle {
        id: sosBanner
        objectName: "sosBanner"
        visible: page.hasDistressTarget
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 4 * sdkView.sf
        width: 100 * sdkView.sf
        height: 60 * sdkView.sf
        radius: 3 * sdkView.sf
        opacity: 0.8
        color: page.sosBlinkOn ? styles.alarmColor : styles.panelBackground
        Text {
            anchors.centerIn: parent
            text: "SOS"
            font.bold: true
            font.pixelSize: 16 * sdkView.sf
            color: page.sosBlinkOn ? "white" : styles.alarmColor
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (sdkView.uswStationModel) sdkView.uswStationModel.centerOnFirstDistressTarget()
        }
        Timer {
            interval: 500
            repeat: true
            running: sosBanner.visible
            onTriggered: page.sosBlinkOn = !page.sosBlinkOn
            onRunningChanged: if (!running) page.sosBlinkOn = false
        }
    }

    // Under the distress banner: just below it while it shows, below its place while it is hidden.
    ButtonOverviewTrack {
        objectName: "overviewTracking"
        anchors.right: parent.right
        anchors.rightMargin: 10 * sdkView.sf
        y: sosBanner.visible ? sosBanner.y + sosBanner.height + 10 * sdkView.sf : sosBanner.y + 38 * sdkView.sf
        source: page.trackingEnabled ? "qrc:/common/icons/Menu/centre-on.svg" : "qrc:/common/icons/Menu/centre-off.svg"
        onClicked: sdkView.setEcsValue(EcsSettings.OVERVIEW_OWNSHIP_TRACKING_ENABLED, !page.trackingEnabled)
    }

    Column {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        spacing: 10 * sdkView.sf

        ButtonOverviewScale {
            objectName: "overviewPlus"
            source: "qrc:/common/icons/plus.svg"
            onClicked: sdkView.decreaseScale("overview")
        }
        ButtonOverviewScale {
            objectName: "overviewMinus"
            source: "qrc:/common/icons/minus.svg"
            onClicked: sdkView.increaseScale("overview")
        }
    }
}
