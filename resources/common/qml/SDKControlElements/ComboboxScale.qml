import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The main scene's scale in the top indication: "-" and "+" step it over the scale list, the
// drop-down sets one, "Best Scale" takes the best chart's scale and "Fix Scale" fixes the
// display scale. Below it: overscale, larger scale available, the display preset and the ENC.
Rectangle {
    id: combo

    property var scene: null
    property real scale: 0
    property bool showPreset: true
    property bool showLargeScaleAval: true
    property bool showOverscale: true
    property bool showMapInfo: true
    property bool fixed: false
    property string presetName: ""
    readonly property var statusModel: typeof SystemStatusModel !== "undefined" ? SystemStatusModel : null
    readonly property var presetsModel: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    readonly property string overscaleText: statusModel && statusModel.overScaledInfo ? String(statusModel.overScaledInfo) : ""
    readonly property string largerScaleText: statusModel && statusModel.isBetterScaleAvailableInfo
                                              ? String(statusModel.isBetterScaleAvailableInfo) : ""
    readonly property bool listOpen: list.visible

    function groupedDigits(value) {
        var text = Math.floor(value).toString()
        var out = ""
        while (text.length > 3) {
            out = " " + text.slice(-3) + out
            text = text.slice(0, -3)
        }
        return text + out
    }
    function refreshFixed() {
        fixed = sdkView.chartSettings !== null && Number(sdkView.chartSettings.getSetting(ChartSettings.FIX_CHART_SCALE)) !== 0.0
    }
    function refreshPreset() {
        presetName = presetsModel && typeof presetsModel.getCurrentPreset === "function"
                     ? String(presetsModel.getCurrentPreset()) : ""
    }
    function shownPreset() {
        var cut = (showOverscale || showLargeScaleAval) && presetName.length > 8
        return cut ? presetName.slice(0, 8) + "..." : presetName
    }
    function mapText() {
        if (!statusModel || !statusModel.encInUse)
            return qsTr("No ENC")
        return String(statusModel.encInUse)
               + (statusModel.isEncUnderOwnshipOfficial === false ? " " + qsTr("Unofficial ENC") : "")
    }
    function choose(row) {
        var value = sdkView.scalesModel.get(row).value
        if (row === 0) {
            var best = sdkView.getSceneBestScale(scene)
            if (!isNaN(best) && scene)
                scene.setSceneScale(best)
        } else if (row === 1) {
            sdkView.setChartFixScaleEnabled(!fixed)
            refreshFixed()
        } else if (scene) {
            scene.setSceneScale(value)
        }
        list.visible = false
    }
    function openList() {
        list.visible = true
    }

    Component.onCompleted: {
        refreshFixed()
        refreshPreset()
        if (scene && typeof scene.sceneScale === "function")
            scale = scene.sceneScale()
    }
    Connections {
        target: combo.scene
        ignoreUnknownSignals: true
        function onSceneScaleChanged(value) {
            combo.scale = value
        }
    }
    Connections {
        target: sdkView.chartSettings
        ignoreUnknownSignals: true
        function onSettingChanged(key, value) {
            if (key === ChartSettings.FIX_CHART_SCALE)
                combo.refreshFixed()
            else if (key === ChartSettings.CHART_OBJECTS_CURRENT_PRESET)
                combo.refreshPreset()
        }
    }

    implicitWidth: 200 * sdkView.sf
    implicitHeight: info.implicitHeight + 30 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    Row {
        id: scaleRow
        width: parent.width
        height: 30 * sdkView.sf
        Text {
            objectName: "scaleMinus"
            width: 30 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "-"
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            MouseArea { anchors.fill: parent; onClicked: sdkView.increaseScale("main") }
        }
        Text {
            objectName: "scaleText"
            width: parent.width - 60 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "1 : " + combo.groupedDigits(combo.scale)
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
            MouseArea { anchors.fill: parent; onClicked: list.visible = !list.visible }
        }
        Text {
            objectName: "scalePlus"
            width: 30 * sdkView.sf
            height: parent.height
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: "+"
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            MouseArea { anchors.fill: parent; onClicked: sdkView.decreaseScale("main") }
        }
    }
    Column {
        id: info
        anchors.top: scaleRow.bottom
        width: parent.width
        Text {
            objectName: "scaleOverscale"
            visible: combo.showOverscale && combo.overscaleText.length > 0
            text: "X " + combo.overscaleText
            color: styles.textColor
            font.pixelSize: 11 * sdkView.sf
        }
        Text {
            objectName: "scaleLargerAvailable"
            visible: combo.showLargeScaleAval && combo.largerScaleText.length > 0
            text: qsTr("Larger scale avbl")
            color: styles.textColor
            font.pixelSize: 11 * sdkView.sf
        }
        Text {
            visible: combo.showPreset && combo.presetName.length > 0
            text: combo.shownPreset()
            color: styles.textColor
            font.pixelSize: 11 * sdkView.sf
        }
        Text {
            objectName: "scaleEnc"
            visible: combo.showMapInfo
            text: combo.mapText()
            color: styles.textColor
            font.pixelSize: 11 * sdkView.sf
            ToolTip.visible: encHover.containsMouse && ToolTip.text.length > 0
            ToolTip.text: sdkView.tooltipText("ENC_IN_USE")
            MouseArea { id: encHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
    }
    ListView {
        id: list
        objectName: "scaleList"
        visible: false
        z: 10
        anchors.top: scaleRow.bottom
        width: parent.width
        height: 9 * 30 * sdkView.sf
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: sdkView.scalesModel
        delegate: Rectangle {
            width: list.width
            height: 30 * sdkView.sf
            color: index === 1 && combo.fixed ? styles.buttonPressed : styles.panelBackground
            border.color: styles.buttonBorder
            Text {
                anchors.centerIn: parent
                text: model.text
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
            MouseArea { anchors.fill: parent; onClicked: combo.choose(index) }
        }
    }
}
