import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Components/Dialogs"

// The "Radar" panel: the overlay colour, and one card per radar to switch it on and adjust it.
Rectangle {
    id: page
    objectName: "radarWidget"

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    property var names: []
    property int chosenRadar: -1
    readonly property var theme: styles

    function rebuild() {
        names = []
        names = model ? model.getRadarsNames() : []
    }
    function currentName() {
        if (!model || model.currentRadarIndex < 0 || model.currentRadarIndex >= names.length)
            return ""
        return names[model.currentRadarIndex]
    }
    function askSwitch(radarId) {
        chosenRadar = radarId
        confirm.open()
    }

    color: styles.panelBackground
    clip: true
    Component.onCompleted: rebuild()
    onVisibleChanged: if (visible) rebuild()

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onRadarsListChanged() { page.rebuild() }
    }

    Column {
        id: header
        x: 8 * sdkView.sf
        y: 6 * sdkView.sf
        spacing: 6 * sdkView.sf
        Text {
            text: qsTr("Radar overlay settings")
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            font.bold: true
        }
        Row {
            spacing: 8 * sdkView.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Radar overlay color:")
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
            ComboBox {
                objectName: "radarOverlayColor"
                width: 140 * sdkView.sf
                model: [qsTr("Green"), qsTr("Yellow"), qsTr("Red")]
                Component.onCompleted: currentIndex = Math.max(0, Number(sdkView.ecsValue(EcsSettings.RADAR_OVERLAY_COLOR)) || 0)
                onActivated: function(index) { sdkView.setEcsValue(EcsSettings.RADAR_OVERLAY_COLOR, index) }
            }
        }
    }

    Flickable {
        anchors.top: header.bottom
        anchors.topMargin: 8 * sdkView.sf
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * sdkView.sf
        contentWidth: cards.width
        contentHeight: cards.height
        clip: true
        Flow {
            id: cards
            width: page.width - 16 * sdkView.sf
            spacing: 8 * sdkView.sf
            Repeater {
                model: page.names
                delegate: RadarViewDelegate {
                    radarId: index
                    name: modelData
                    onSwitchRequested: function(radarId) { page.askSwitch(radarId) }
                }
            }
        }
    }

    SimpleDialog {
        id: confirm
        objectName: "radarSwitchDialog"
        sf: sdkView.sf
        styles: page.theme
        title: qsTr("Active radar") + "\"" + page.currentName() + "\"" + qsTr(" will be turned off. Continue?")
        applyText: qsTr("Continue")
        onApplied: {
            if (page.model)
                page.model.setCurrentRadarIndex(page.chosenRadar)
            close()
        }
    }
}
