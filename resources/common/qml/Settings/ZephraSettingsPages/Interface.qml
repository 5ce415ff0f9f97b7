import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// How the user interface presents itself: abbreviation tooltips on or off. The loudspeaker
// volume joins this page with the system information.
Item {
    id: page

    objectName: "interfacePage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null

    function refresh() {
        tooltipBox.checked = ecs ? ecs.getSetting(EcsSettings.SYSTEM_DISPLAY_TOOLTIPS) === true : false
    }

    Component.onCompleted: refresh()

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
    }
}
