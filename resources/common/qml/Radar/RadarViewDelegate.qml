import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// One radar's card: its on/off switch, its name and its settings panel by handler type.
Rectangle {
    id: card

    property int radarId: -1
    property string name: ""
    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property bool isOn: model !== null && model.currentRadarIndex === radarId
    property int handlerType: -1
    property bool rejected: false

    // Asks the panel to confirm switching this radar on while another one is current.
    signal switchRequested(int radarId)

    function readType() {
        if (!model)
            return
        handlerType = Number(model.getSetting(radarId, RadarSettings.RadarHandlerType))
        if (model.getSetting(radarId, RadarSettings.CHANNEL_REJECTED) === true)
            rejected = true
    }
    function panelSource() {
        switch (handlerType) {
        case RadarSettings.HandlerRPU1_3:
            return "RadarViewPanelRPU.qml"
        case RadarSettings.HandlerTALVO_TKR_1006:
        case RadarSettings.HandlerTALVO_TKR_1007:
        case RadarSettings.HandlerTALVO_TKR_1009:
        case RadarSettings.HandlerTALVO_TKR_4001:
        case RadarSettings.HandlerTALVO_TKR_3002:
        case RadarSettings.HandlerTALVO_TKR_5002:
            return "RadarViewPanelTALVO.qml"
        default:
            return "RadarViewPanelDefault.qml"
        }
    }

    objectName: "radarCard_" + radarId
    width: 310 * sdkView.sf
    height: column.height + 12 * sdkView.sf
    color: styles.panelBackgroundAlt
    border.color: isOn ? styles.highlight : styles.buttonBorder
    enabled: !rejected
    // A rejected radar's card is drawn greyed.
    opacity: enabled ? 1.0 : 0.4

    Component.onCompleted: readType()
    onVisibleChanged: if (visible) readType()

    Connections {
        target: card.model
        ignoreUnknownSignals: true
        function onSettingSaved(radarId, key, value) {
            if (radarId === card.radarId && key === RadarSettings.CHANNEL_REJECTED && value === true)
                card.rejected = true
        }
    }

    Column {
        id: column
        x: 6 * sdkView.sf
        y: 6 * sdkView.sf
        width: parent.width - 12 * sdkView.sf
        spacing: 4 * sdkView.sf

        Row {
            spacing: 8 * sdkView.sf
            Switch {
                id: onOff
                objectName: "radarSwitch_" + card.radarId
                checked: card.isOn
                onToggled: {
                    // The switch shows the model's current radar, whatever was clicked.
                    checked = Qt.binding(function() { return card.isOn })
                    if (!card.model)
                        return
                    if (card.isOn)
                        card.model.setCurrentRadarIndex(-1)
                    else if (card.model.currentRadarIndex === -1)
                        card.model.setCurrentRadarIndex(card.radarId)
                    else
                        card.switchRequested(card.radarId)
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: card.name
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
                font.bold: true
            }
        }
        Loader {
            id: panelLoader
            objectName: "radarPanelLoader_" + card.radarId
            width: parent.width
            enabled: card.isOn
            source: card.handlerType >= 0 ? card.panelSource() : ""
            onLoaded: item.radarId = card.radarId
        }
    }
}
