import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// The chart's safety values: under-keel-clearance management on or off (only the Heron edition
// may switch it), the safety contour and depth entered by hand while it is off, and the
// water-level correction with its duration, the time it has left and the safety depth it gives.
Item {
    id: page

    objectName: "portrayalPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property var chart: (typeof Settings !== "undefined" && Settings) ? Settings.Chart : null
    readonly property var ukc: typeof UKCManager !== "undefined" ? UKCManager : null
    readonly property bool ukcOn: ukc ? ukc.ukcEnabled === true : false
    property bool loading: false
    property string remaining: ""
    property string calculated: ""

    function read() {
        loading = true
        if (chart) {
            contourBox.value = Math.round(Number(chart.getSetting(ChartSettings.SAFETY_CONTOUR)) * 10)
            depthBox.value = Math.round(Number(chart.getSetting(ChartSettings.SAFETY_DEPTH)) * 10)
        }
        if (ecs) {
            waterLevelBox.value = Math.round(Number(ecs.getSetting(EcsSettings.EXCEEDING_WATER_LEVEL)) * 10)
            durationBox.value = Number(ecs.getSetting(EcsSettings.WATER_LEVEL_DURATION))
        }
        loading = false
        tick()
    }
    // The two values that change by themselves, read once a second.
    function tick() {
        if (!ukc) {
            remaining = qsTr("N/D")
            calculated = qsTr("N/D")
            return
        }
        remaining = ukc.getWlControlTimeRemainigMin() + " " + qsTr("min")
        var depth = ukcOn ? Number(ukc.safetyDepth) : Number(ukc.getUKCSafetyDepth())
        calculated = isNaN(depth) ? qsTr("N/D") : depth.toFixed(1)
    }

    Component.onCompleted: read()
    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.tick()
    }
    Connections {
        target: page.ecs
        ignoreUnknownSignals: true
        function onSettingChanged(setting) {
            if (setting === EcsSettings.EXCEEDING_WATER_LEVEL || setting === EcsSettings.WATER_LEVEL_DURATION)
                page.read()
        }
    }

    GridLayout {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        columns: 2
        columnSpacing: 12 * page.sf
        rowSpacing: 8 * page.sf

        Label { text: qsTr("UKC management") }
        Row {
            spacing: 6 * page.sf
            Repeater {
                model: [qsTr("Disabled"), qsTr("Enabled")]
                RadioButton {
                    objectName: index === 0 ? "ukcDisabled" : "ukcEnabled"
                    text: modelData
                    checked: page.ukcOn === (index === 1)
                    enabled: page.ukc !== null && page.ukc.canSwitchUKCEnabled() === true
                    onClicked: if (page.ecs) page.ecs.setSetting(EcsSettings.UKC_MANAGEMENT_ENABLED, index === 1, true)
                }
            }
        }

        Label { text: qsTr("Safety contour, m"); visible: !page.ukcOn }
        SpinBox {
            id: contourBox
            objectName: "portrayalSafetyContour"
            visible: !page.ukcOn
            from: 0
            to: 990
            stepSize: 1
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: if (page.chart && !page.loading) page.chart.setSetting(ChartSettings.SAFETY_CONTOUR, value / 10, true)
        }
        Label { text: qsTr("Safety depth, m"); visible: !page.ukcOn }
        SpinBox {
            id: depthBox
            objectName: "portrayalSafetyDepth"
            visible: !page.ukcOn
            from: 0
            to: 990
            stepSize: 1
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: if (page.chart && !page.loading) page.chart.setSetting(ChartSettings.SAFETY_DEPTH, value / 10, true)
        }

        Label { text: qsTr("Water level, m") }
        SpinBox {
            id: waterLevelBox
            objectName: "portrayalWaterLevel"
            from: -9999
            to: 9999
            stepSize: 1
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: if (page.ecs && !page.loading) page.ecs.setSetting(EcsSettings.EXCEEDING_WATER_LEVEL, value / 10, true)
        }
        Label { text: qsTr("Duration, min") }
        SpinBox {
            id: durationBox
            objectName: "portrayalWaterLevelDuration"
            from: 1
            to: 120
            editable: true
            onValueModified: if (page.ecs && !page.loading) page.ecs.setSetting(EcsSettings.WATER_LEVEL_DURATION, value, true)
        }
        Label { text: qsTr("Time remaining") }
        Label { objectName: "portrayalTimeRemaining"; text: page.remaining }
        Label { text: qsTr("Calculated safety depth") }
        Label { objectName: "portrayalCalculatedSafetyDepth"; text: page.calculated }
    }
}
