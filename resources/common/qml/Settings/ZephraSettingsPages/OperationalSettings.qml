import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// The quick settings of the basement. Its other settings come with the system-settings pages.
Item {
    id: page

    objectName: "operationalSettingsPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var objects: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    readonly property var chart: (typeof Settings !== "undefined" && Settings) ? Settings.Chart : null
    property var presets: []
    property string current: ""

    function readPresets() {
        presets = objects ? objects.getPresetsList() : []
        readCurrent()
    }
    function readCurrent() {
        current = objects ? objects.getCurrentPreset() : ""
        presetList.currentIndex = presets.indexOf(current)
    }

    Component.onCompleted: readPresets()

    Connections {
        target: page.chart
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            if (typeof ChartSettings !== "undefined" && setting === ChartSettings.CHART_OBJECTS_CURRENT_PRESET)
                page.readCurrent()
        }
        function onPresetsListChanged() { page.readPresets() }
    }

    ColumnLayout {
        anchors { fill: parent; margins: 10 * page.sf }
        spacing: 6 * page.sf
        Label { text: qsTr("Chart display settings"); font.pixelSize: 15 * page.sf; font.bold: true }
        ListView {
            id: presetList
            objectName: "operationalPresetList"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            interactive: false
            model: page.presets
            delegate: Rectangle {
                width: presetList.width
                height: 30 * page.sf
                color: modelData === page.current ? "#3d6a96" : "transparent"
                Label {
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * page.sf }
                    text: modelData
                    font.bold: modelData === page.current
                    font.pixelSize: 14 * page.sf
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: if (page.objects) page.objects.loadPreset(modelData)
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
