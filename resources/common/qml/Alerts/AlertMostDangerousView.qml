import QtQuick 2.15
import "qrc:/common/js/AlertIcons.js" as AlertIcons

// The larger view of the most dangerous alert: the counts, the icon and text, and for warnings
// and alarms the mute and "ACK" buttons. Its background blinks in the colour of warnings or of
// alarms while such an alert is the most dangerous one.
Rectangle {
    id: view

    readonly property var alertModel: sdkView.alertModel
    property var counts: [0, 0, 0]
    property var info: []
    property bool blinkOn: true
    readonly property bool hasAlert: info.length === 7
    readonly property int priority: hasAlert ? Number(info[3]) : -1
    readonly property int alertState: hasAlert ? Number(info[4]) : -1
    readonly property bool acknowledged: hasAlert && info[5] === "1"
    readonly property string message: hasAlert ? info[1] : ""
    readonly property bool warningOrAlarm: priority === 1 || priority === 2
    readonly property color blinkColor: priority === 1 ? styles.warningBlinkColor : styles.alarmBlinkColor

    function refresh() {
        if (!alertModel) {
            counts = [0, 0, 0]
            info = []
            return
        }
        var newCounts = alertModel.getAlertsCount()
        counts = newCounts.length === 3 ? newCounts : [0, 0, 0]
        var newInfo = alertModel.getMostDangerousInfo()
        info = newInfo.length === 7 ? newInfo : []
    }

    implicitHeight: 110 * sdkView.sf
    color: priority > 0 && blinkOn ? blinkColor : styles.alertStripBackground
    clip: true

    Component.onCompleted: refresh()

    Connections {
        target: view.alertModel
        ignoreUnknownSignals: true
        function onMostDangerousAlertChanged() {
            view.refresh()
        }
    }
    Timer {
        interval: 500
        repeat: true
        running: view.visible && view.hasAlert && view.priority > 0
        onTriggered: view.blinkOn = !view.blinkOn
        onRunningChanged: if (!running) view.blinkOn = true
    }

    MouseArea {
        anchors.fill: parent
        onClicked: sdkView.showBasementWidget("alertsWidget", true)
    }

    Row {
        id: counters
        objectName: "alertCounters"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 6 * sdkView.sf
        anchors.rightMargin: 10 * sdkView.sf
        spacing: 4 * sdkView.sf

        Text {
            objectName: "cautionCount"
            text: view.counts[0]
            color: styles.cautionCountColor
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
            font.bold: true
            style: Text.Outline
            styleColor: "black"
        }
        Text {
            text: "/"
            color: "white"
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
        }
        Text {
            objectName: "warningCount"
            text: view.counts[1]
            color: styles.warningCountColor
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
            font.bold: true
            style: Text.Outline
            styleColor: "black"
        }
        Text {
            text: "/"
            color: "white"
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
        }
        Text {
            objectName: "alarmCount"
            text: view.counts[2]
            color: styles.alarmCountColor
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
            font.bold: true
            style: Text.Outline
            styleColor: "black"
        }
    }

    Image {
        id: icon
        objectName: "mostDangerousIcon"
        anchors.left: parent.left
        anchors.leftMargin: 10 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        width: 64 * sdkView.sf
        height: width
        sourceSize.width: 64
        sourceSize.height: 64
        fillMode: Image.PreserveAspectFit
        visible: view.hasAlert
        source: view.hasAlert ? AlertIcons.panelIcon(view.priority, view.alertState, sdkView.palette, view.blinkOn) : ""
    }

    Text {
        objectName: "mostDangerousMessage"
        anchors.left: icon.right
        anchors.right: buttons.left
        anchors.top: counters.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        verticalAlignment: Text.AlignVCenter
        // Words too long for the line are broken rather than lost to the elision.
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: view.message
        color: styles.alertStripText
        font.pixelSize: styles.fontSizeLarge * sdkView.sf
        font.bold: true
        style: Text.Outline
        styleColor: "black"
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * sdkView.sf
        spacing: 8 * sdkView.sf

        Rectangle {
            objectName: "markReadButton"
            visible: view.priority === 0
            width: 48 * sdkView.sf
            height: 40 * sdkView.sf
            radius: styles.radius * sdkView.sf
            color: readArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                anchors.centerIn: parent
                text: "\u2713"
                color: styles.textColor
                font.pixelSize: styles.fontSizeLarge * sdkView.sf
                font.bold: true
            }
            MouseArea {
                id: readArea
                anchors.fill: parent
                onClicked: if (view.alertModel) view.alertModel.markAsReadCaution()
            }
        }
        Rectangle {
            objectName: "muteButton"
            visible: view.warningOrAlarm
            width: 70 * sdkView.sf
            height: 40 * sdkView.sf
            radius: styles.radius * sdkView.sf
            color: muteArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                anchors.centerIn: parent
                text: qsTr("MUTE")
                color: styles.textColor
                font.pixelSize: styles.fontSizeNormal * sdkView.sf
                font.bold: true
            }
            MouseArea {
                id: muteArea
                anchors.fill: parent
                onClicked: if (view.alertModel) view.alertModel.muteAll()
            }
        }
        Rectangle {
            objectName: "ackButton"
            visible: view.warningOrAlarm
            enabled: !view.acknowledged
            opacity: enabled ? 1.0 : 0.5
            width: 70 * sdkView.sf
            height: 40 * sdkView.sf
            radius: styles.radius * sdkView.sf
            color: ackArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                anchors.centerIn: parent
                text: qsTr("ACK")
                color: styles.textColor
                font.pixelSize: styles.fontSizeNormal * sdkView.sf
                font.bold: true
            }
            MouseArea {
                id: ackArea
                anchors.fill: parent
                onClicked: if (view.alertModel) view.alertModel.acknoledgeMostDangerous()
            }
        }
    }
}
