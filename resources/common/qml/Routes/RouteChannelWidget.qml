import QtQuick 2.15

// The cross-track strip under the chart: the corridor of the current leg from its port to its
// starboard limit, the ship across it, and the cross-track distance. Hidden while no route is
// monitored.
Item {
    id: channel

    objectName: "routeChannel"

    readonly property var voyageModel: typeof VoyageModel !== "undefined" ? VoyageModel : null
    readonly property var processor: typeof VoyageProcessor !== "undefined" ? VoyageProcessor : null
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property real sf: sdkView.sf
    property int wpIndex: -2
    property real xtd: 0
    property real port: NaN
    property real stbd: NaN
    // Half the view in NM: 1.1 times the wider of the ship's offset and the limit on its side.
    readonly property real halfView: {
        var limit = xtd < 0 ? (isNaN(port) ? 0 : port) : (isNaN(stbd) ? 0 : stbd)
        var wider = Math.max(Math.abs(xtd), limit, isNaN(port) ? 0 : port, isNaN(stbd) ? 0 : stbd)
        return wider > 0 ? wider * 1.1 : 0.1
    }
    readonly property bool outside: (!isNaN(port) && xtd < -port) || (!isNaN(stbd) && xtd > stbd)

    function xOf(nm) {
        return width / 2 + nm / halfView * width / 2
    }
    function xtdText() {
        var metres = ecs ? Number(ecs.getSetting(1)) !== 0 : true
        return metres ? Math.round(xtd * 1852) + " " + qsTr("m") : (xtd * 10).toFixed(1) + " " + qsTr("cbl")
    }
    function refresh() {
        if (!voyageModel)
            return
        var index = voyageModel.wpIndex()
        xtd = voyageModel.xtd()
        if (index !== wpIndex) {
            wpIndex = index
            port = voyageModel.xtdPort()
            stbd = voyageModel.xtdStbd()
        }
    }

    visible: processor ? processor.isVoyageActivated === true : false
    implicitHeight: 35 * sf

    Connections {
        target: channel.voyageModel
        ignoreUnknownSignals: true
        function onVoyageParametersChanged() { channel.refresh() }
    }

    Rectangle {
        anchors.fill: parent
        color: styles.panelBackground
    }
    Rectangle {
        objectName: "routeCorridor"
        x: channel.xOf(isNaN(channel.port) ? 0 : -channel.port)
        width: channel.xOf(isNaN(channel.stbd) ? 0 : channel.stbd) - x
        height: parent.height
        color: Qt.rgba(0.2, 0.6, 0.2, 0.3)
        border.color: "#2a9d3a"
    }
    Rectangle {
        x: channel.width / 2
        width: 1
        height: parent.height
        color: styles.lineColor
    }
    Rectangle {
        objectName: "routeChannelShip"
        x: channel.xOf(channel.xtd) - width / 2
        anchors.verticalCenter: parent.verticalCenter
        width: 8 * channel.sf
        height: parent.height * 0.7
        radius: 3 * channel.sf
        color: channel.outside ? styles.alarmColor : styles.iconColor
    }
    Text {
        objectName: "xtdLabel"
        anchors.left: parent.left
        anchors.leftMargin: 4 * channel.sf
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("XTD") + " " + channel.xtdText()
        color: styles.textColor
        font.pixelSize: 12 * channel.sf
    }
}
