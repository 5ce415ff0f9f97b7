import QtQuick 2.15
import QtQuick.Controls 2.15

// What the edited sensor sends: the lines as they arrive, the latest line of each kind with its
// time, or the raw bytes. A list is fetched on its change signal only while it is shown and
// monitoring runs.
Item {
    id: monitor

    objectName: "sensorMonitor"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    // The route and VDR pages show the lines as they arrive only.
    property bool formattedOnly: false
    property string title: qsTr("NMEA monitor")
    // 0 the lines as they arrive, 1 the latest of each kind, 2 the raw bytes.
    property int view: 0
    property bool running: true
    property var lines: []

    function fetch() {
        if (!model || !running)
            return
        lines = view === 0 ? model.getFormatedMonitor() : (view === 1 ? model.getSortMonitor() : model.getRawMonitor())
        linesView.positionViewAtEnd()
    }
    function nextViewName() {
        return view === 0 ? qsTr("Sorted") : (view === 1 ? qsTr("Raw") : qsTr("As is"))
    }

    onViewChanged: fetch()
    onRunningChanged: fetch()
    Component.onCompleted: fetch()

    Connections {
        target: monitor.model
        ignoreUnknownSignals: true
        function onMonitorFormatedChanged() { if (monitor.view === 0) monitor.fetch() }
        function onMonitorSortChanged() { if (monitor.view === 1) monitor.fetch() }
        function onMonitorRawChanged() { if (monitor.view === 2) monitor.fetch() }
    }

    Row {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        spacing: 10 * sdkView.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: monitor.title
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Button {
            objectName: "monitorViewButton"
            visible: !monitor.formattedOnly
            text: monitor.nextViewName()
            onClicked: monitor.view = (monitor.view + 1) % 3
        }
        Button {
            objectName: "monitorRunButton"
            text: monitor.running ? qsTr("Stop") : qsTr("Start")
            onClicked: monitor.running = !monitor.running
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.topMargin: 6 * sdkView.sf
        color: styles.buttonBackground
        border.color: styles.buttonBorder

        ListView {
            id: linesView
            objectName: "monitorLines"
            anchors.fill: parent
            anchors.margins: 4 * sdkView.sf
            clip: true
            model: monitor.lines
            delegate: Text {
                width: linesView.width
                elide: Text.ElideRight
                text: modelData
                color: styles.textColor
                font.family: "monospace"
                font.pixelSize: 12 * sdkView.sf
            }
        }
    }
}
