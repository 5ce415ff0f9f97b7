import QtQuick 2.15
import "qrc:/common/js/AlertIcons.js" as AlertIcons

// The most dangerous alert at the top of the side panel: the counts of cautions, warnings and
// alarms, and the icon and text of the alert that most calls for the navigator. A click opens
// the alert table; the check button marks a caution read.
Rectangle {
    id: view

    readonly property var alertModel: sdkView.alertModel
    // Cautions, warnings, alarms.
    property var counts: [0, 0, 0]
    // The seven strings of the most dangerous alert; empty without one.
    property var info: []
    property bool blinkOn: true
    readonly property bool hasAlert: info.length === 7
    readonly property int priority: hasAlert ? Number(info[3]) : -1
    readonly property int alertState: hasAlert ? Number(info[4]) : -1
    readonly property string message: hasAlert ? info[1] : ""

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

    implicitHeight: 58 * sdkView.sf
    color: styles.alertStripBackground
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
        anchors.topMargin: 4 * sdkView.sf
        anchors.rightMargin: 8 * sdkView.sf
        spacing: 3 * sdkView.sf

        Text {
            objectName: "cautionCount"
            text: view.counts[0]
            color: styles.cautionCountColor
            font.pixelSize: styles.fontSizeNormal * sdkView.sf
            font.bold: true
        }
        Text {
            text: "/"
            color: "white"
            font.pixelSize: styles.fontSizeNormal * sdkView.sf
        }
        Text {
            objectName: "warningCount"
            text: view.counts[1]
            color: styles.warningCountColor
            font.pixelSize: styles.fontSizeNormal * sdkView.sf
            font.bold: true
        }
        Text {
            text: "/"
            color: "white"
            font.pixelSize: styles.fontSizeNormal * sdkView.sf
        }
        Text {
            objectName: "alarmCount"
            text: view.counts[2]
            color: styles.alarmCountColor
            font.pixelSize: styles.fontSizeNormal * sdkView.sf
            font.bold: true
        }
    }

    Image {
        id: icon
        objectName: "mostDangerousIcon"
        anchors.left: parent.left
        anchors.leftMargin: 6 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        width: 34 * sdkView.sf
        height: width
        sourceSize.width: 64
        sourceSize.height: 64
        fillMode: Image.PreserveAspectFit
        visible: view.hasAlert
        source: view.hasAlert ? AlertIcons.panelIcon(view.priority, view.alertState, sdkView.palette, view.blinkOn) : ""
    }

    Text {
        id: messageText
        objectName: "mostDangerousMessage"
        anchors.left: icon.right
        anchors.right: checkButton.visible ? checkButton.left : parent.right
        anchors.top: counters.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 6 * sdkView.sf
        anchors.rightMargin: 4 * sdkView.sf
        anchors.bottomMargin: 2 * sdkView.sf
        verticalAlignment: Text.AlignVCenter
        // Words too long for the line are broken rather than lost to the elision.
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        text: view.message
        color: styles.alertStripText
        font.pixelSize: styles.fontSizeSmall * sdkView.sf
    }

    Rectangle {
        id: checkButton
        objectName: "markReadButton"
        anchors.right: parent.right
        anchors.rightMargin: 6 * sdkView.sf
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4 * sdkView.sf
        width: 30 * sdkView.sf
        height: 28 * sdkView.sf
        radius: styles.radius * sdkView.sf
        visible: view.priority === 0
        color: checkArea.pressed ? styles.buttonPressed : "transparent"
        border.color: styles.cautionCountColor
        Text {
            anchors.centerIn: parent
            text: "\u2713"
            color: styles.cautionCountColor
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
            font.bold: true
        }
        MouseArea {
            id: checkArea
            anchors.fill: parent
            onClicked: if (view.alertModel) view.alertModel.markAsReadCaution()
        }
    }
}
