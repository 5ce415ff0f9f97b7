import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// How the user interface presents itself: abbreviation tooltips on or off, and the
// loudspeaker volume.
Item {
    id: page

    objectName: "interfacePage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property var info: typeof SystemInfoModel !== "undefined" ? SystemInfoModel : null

    function refresh() {
        tooltipBox.checked = ecs ? ecs.getSetting(EcsSettings.SYSTEM_DISPLAY_TOOLTIPS) === true : false
    }

    Component.onCompleted: {
        refresh()
        if (info)
            volumeSlider.value = Math.max(10, Math.min(100, info.getVolumeLevel()))
    }

    Connections {
        target: page.ecs
        function onSettingChanged(setting, value) {
            if (setting === EcsSettings.SYSTEM_DISPLAY_TOOLTIPS)
                page.refresh()
        }
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        spacing: 10 * page.sf

        CheckBox {
            id: tooltipBox
            objectName: "abbreviationTooltipBox"
            text: qsTr("Abbreviation tooltip")
            font.pixelSize: 15 * page.sf
            enabled: page.ecs !== null
            onToggled: page.ecs.setSetting(EcsSettings.SYSTEM_DISPLAY_TOOLTIPS, checked, true)
        }
        Row {
            spacing: 10 * page.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Volume")
                font.pixelSize: 15 * page.sf
            }
            // Each setting runs the volume program, so a drag applies once, where it ends.
            Slider {
                id: volumeSlider
                objectName: "volumeSlider"
                width: 260 * page.sf
                from: 10
                to: 100
                stepSize: 1
                snapMode: Slider.SnapAlways
                enabled: page.info !== null
                onMoved: if (!pressed) page.info.setVolumeLevel(Math.round(value))
                onPressedChanged: if (!pressed) page.info.setVolumeLevel(Math.round(value))
            }
            Text {
                objectName: "volumeText"
                anchors.verticalCenter: parent.verticalCenter
                text: Math.round(volumeSlider.value) + " %"
                font.pixelSize: 15 * page.sf
            }
        }
    }
}
