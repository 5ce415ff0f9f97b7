import QtQuick 2.15
import vlm.settings 1.3

// The radar range in the top indication while in radar mode: "-" and "+" step the range; the
// name of the display preset below.
Rectangle {
    id: combo

    property bool showPreset: false
    property bool showLargeScaleAval: false
    property bool showOverscale: false
    property bool showMapInfo: false
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property real range: radarMode && radarMode.range ? Number(radarMode.range) : 0
    readonly property var presetsModel: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    property string presetName: ""

    function refreshPreset() {
        presetName = presetsModel && typeof presetsModel.getCurrentPreset === "function"
                     ? String(presetsModel.getCurrentPreset()) : ""
    }
    Component.onCompleted: refreshPreset()
    Connections {
        target: sdkView.chartSettings
        ignoreUnknownSignals: true
        function onSettingChanged(key, value) {
            if (key === ChartSettings.CHART_OBJECTS_CURRENT_PRESET)
                combo.refreshPreset()
        }
    }

    implicitWidth: 200 * sdkView.sf
    implicitHeight: 30 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    Row {
        id: rangeRow
        width: parent.width
        height: parent.height
        Text {
            width: 30 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "-"
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            MouseArea {
                anchors.fill: parent
                onClicked: if (combo.radarMode) combo.radarMode.setRangeStep(false)
            }
        }
        Text {
            objectName: "radarRangeText"
            width: parent.width - 60 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: combo.range === 0 ? qsTr("N/D")
                                    : helpMethods.checkDistanceRead(combo.range).toFixed(2) + " " + helpMethods.unitDistanceLabel
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
        }
        Text {
            width: 30 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "+"
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            MouseArea {
                anchors.fill: parent
                onClicked: if (combo.radarMode) combo.radarMode.setRangeStep(true)
            }
        }
    }
    Text {
        objectName: "radarPresetText"
        anchors.top: rangeRow.bottom
        visible: combo.presetName.length > 0
        text: combo.presetName
        color: styles.textColor
        font.pixelSize: 11 * sdkView.sf
    }
}
