import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The "Radar Mode" page of the overview panel: transmission, chart, range rings and the
// current radar's rain, sea and gain.
Rectangle {
    id: page
    objectName: "radarModeControls"

    readonly property string title: qsTr("Radar Mode")
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var watched: [RadarSettings.FilterRain, RadarSettings.FilterSea, RadarSettings.FilterGain,
                                    RadarSettings.FilterAutoSea, RadarSettings.FilterAutoGain]
    property var values: ({})

    function read() {
        var read = {}
        for (var i = 0; i < watched.length; ++i)
            read[watched[i]] = model ? model.getSetting(watched[i]) : undefined
        values = read
    }
    function number(key) {
        var v = Number(values[key])
        return isFinite(v) ? v : 0
    }
    function toggle(index) {
        if (!radarMode)
            return
        if (index === 0)
            radarMode.isTransmitEnabled = !radarMode.isTransmitEnabled
        else if (index === 1)
            radarMode.isChartVisible = !radarMode.isChartVisible
        else
            radarMode.isRRVisible = !radarMode.isRRVisible
    }
    function follow(radarId, key) {
        if (model && radarId === model.currentRadarIndex && watched.indexOf(key) >= 0)
            read()
    }

    color: styles.panelBackground
    enabled: radarMode !== null && radarMode.isRadarModeOn === true
    Component.onCompleted: read()

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onCurrentRadarIndexChanged(index) { page.read() }
        function onSettingSaved(radarId, key, value) { page.follow(radarId, key) }
        function onInfoChanged(radarId, key, value) { page.follow(radarId, key) }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        spacing: 6 * sdkView.sf

        Row {
            spacing: 6 * sdkView.sf
            Repeater {
                model: [
                    { name: "radarModeTransmit", text: qsTr("TX"), tip: "RADAR_CONTROLS_RADAR_ACTIVITY",
                      pressed: page.radarMode && page.radarMode.isTransmitEnabled === true },
                    { name: "radarModeChart", text: qsTr("Chart"), tip: "RADAR_CONTROLS_CHART_VISIBILITY",
                      pressed: page.radarMode && page.radarMode.isChartVisible !== true },
                    { name: "radarModeRings", text: qsTr("Rings"), tip: "RADAR_CONTROLS_RANGE_RINGS_VISIBILITY",
                      pressed: page.radarMode && page.radarMode.isRRVisible === true }
                ]
                delegate: Button {
                    objectName: modelData.name
                    width: 44 * sdkView.sf
                    height: 34 * sdkView.sf
                    text: modelData.text
                    font.pixelSize: 12 * sdkView.sf
                    // Shown pressed while the switch it stands for is on.
                    checkable: false
                    highlighted: modelData.pressed === true
                    onClicked: page.toggle(index)
                    ToolTip.visible: hovered && ToolTip.text.length > 0
                    ToolTip.text: sdkView.tooltipText(modelData.tip)
                }
            }
        }
        Repeater {
            model: [
                { key: RadarSettings.FilterRain, label: qsTr("Rain"), auto: -1 },
                { key: RadarSettings.FilterSea, label: qsTr("Sea"), auto: RadarSettings.FilterAutoSea },
                { key: RadarSettings.FilterGain, label: qsTr("Gain"), auto: RadarSettings.FilterAutoGain }
            ]
            delegate: Column {
                width: parent.width
                spacing: 2 * sdkView.sf
                readonly property bool automatic: modelData.auto >= 0 && page.values[modelData.auto] === true
                Text {
                    text: modelData.label
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
                Slider {
                    objectName: "radarModeSlider_" + modelData.key
                    width: parent.width
                    from: 0
                    to: 100
                    stepSize: 1
                    enabled: !parent.automatic
                    value: page.number(modelData.key)
                    onPressedChanged: if (!pressed && page.model) page.model.setSetting(modelData.key, Math.round(value))
                }
                CheckBox {
                    objectName: "radarModeAuto_" + modelData.key
                    visible: modelData.auto >= 0
                    text: qsTr("Auto")
                    checked: parent.automatic
                    onToggled: if (page.model) page.model.setSetting(modelData.auto, checked)
                }
            }
        }
    }
}
