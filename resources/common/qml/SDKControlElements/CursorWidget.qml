import QtQuick 2.15
import QtQuick.Controls 2.15

// The cursor's position on the chart with its bearing and distance from the own ship, and the
// console's Wi-Fi and battery symbols. A click on the coordinates emits `coordinatesClicked`.
Rectangle {
    id: widget

    property string latitudeText: "00\u00b000.000"
    property string longitudeText: "000\u00b000.000"
    property real bearing: 0
    property real distance: 0

    // One decimal, three integer digits: 7.25 gives "007.3".
    function bearingText(value) {
        var text = Number(value).toFixed(1)
        while (text.indexOf(".") < 3)
            text = "0" + text
        return text
    }

    // The device watcher, absent in tests that load the widget alone.
    readonly property var devices: typeof ExternalDevices !== "undefined" ? ExternalDevices : null
    property var batteryInfo: ({})

    // The battery symbol by the first rule that applies to the watcher's battery map.
    function batterySymbol(info) {
        var state = Number(info.state || 0)
        var percentage = Number(info.percentage || 0)
        if (!info.serviceAvailable || state === 0)
            return "battery-unavailable.svg"
        if (state === 1 || !info.onBattery)
            return "battery-charging.svg"
        if (percentage > 80)
            return "battery-full.svg"
        if (state === 2 && percentage > 30)
            return "battery-high.svg"
        if (state === 2 && percentage > 10)
            return "battery-low.svg"
        if (state === 2 && percentage > 7)
            return "battery-critical.svg"
        if (state === 3 || percentage <= 7)
            return "battery-empty.svg"
        return "battery-unavailable.svg"
    }
    function wifiTooltip() {
        if (!devices || !devices.isWifiExist)
            return qsTr("Wi-Fi unavailable")
        return devices.isWifiEnabled ? devices.wifiInfo.trim() : qsTr("Wi-Fi disabled")
    }
    function readBattery() {
        if (devices)
            batteryInfo = devices.getBatteryInfoQML()
    }

    Component.onCompleted: readBattery()
    Connections {
        target: widget.devices
        ignoreUnknownSignals: true
        function onBatteryInfoChanged() { widget.readBattery() }
    }

    signal coordinatesClicked()

    implicitHeight: 76 * sdkView.sf
    color: styles.panelBackground

    Column {
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        spacing: 2 * sdkView.sf

        Item {
            width: parent.width
            height: coordinates.implicitHeight

            Column {
                id: coordinates
                width: parent.width
                Text {
                    objectName: "cursorLatitude"
                    text: widget.latitudeText
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                    font.family: fontDroid.name
                }
                Text {
                    objectName: "cursorLongitude"
                    text: widget.longitudeText
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                    font.family: fontDroid.name
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: widget.coordinatesClicked()
            }
        }
        Text {
            objectName: "cursorBearing"
            text: "BRG " + widget.bearingText(widget.bearing) + "\u00b0"
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
            ToolTip.visible: bearingHover.containsMouse && ToolTip.text.length > 0
            ToolTip.text: sdkView.tooltipText("BRG")
            MouseArea { id: bearingHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
        Text {
            objectName: "cursorDistance"
            text: "DIST " + helpMethods.checkDistanceRead(widget.distance).toFixed(1) + " " + helpMethods.unitDistanceLabel
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
            ToolTip.visible: distanceHover.containsMouse && ToolTip.text.length > 0
            ToolTip.text: sdkView.tooltipText("DIST")
            MouseArea { id: distanceHover; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6 * sdkView.sf
        spacing: 4 * sdkView.sf

        Image {
            id: wifi
            objectName: "cursorWifi"
            width: 22 * sdkView.sf
            height: width
            sourceSize.width: width
            sourceSize.height: height
            readonly property bool on: widget.devices !== null && widget.devices.isWifiEnabled && widget.devices.isWifiConnected
            source: "qrc:/common/icons/Status/" + (on ? "wifi-on.svg" : "wifi-off.svg")
            property string tooltip: widget.wifiTooltip()
            ToolTip.visible: wifiArea.containsMouse && tooltip.length > 0
            ToolTip.text: tooltip
            MouseArea {
                id: wifiArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: {
                    sdkView.showBasementWidget("Settings", true)
                    if (sdkView.settingsModel)
                        sdkView.settingsModel.changeNode("Wi-Fi")
                }
            }
        }
        Image {
            objectName: "cursorBattery"
            width: 22 * sdkView.sf
            height: width
            sourceSize.width: width
            sourceSize.height: height
            source: "qrc:/common/icons/Status/" + widget.batterySymbol(widget.batteryInfo)
            property string tooltip: widget.batteryInfo.info !== undefined ? widget.batteryInfo.info : ""
            ToolTip.visible: batteryArea.containsMouse && tooltip.length > 0
            ToolTip.text: tooltip
            MouseArea { id: batteryArea; anchors.fill: parent; hoverEnabled: true; acceptedButtons: Qt.NoButton }
        }
    }
}
