import QtQuick 2.15

// The radar range in the top indication while in radar mode: "-" and "+" step the range.
Rectangle {
    id: combo

    property bool showPreset: false
    property bool showLargeScaleAval: false
    property bool showOverscale: false
    property bool showMapInfo: false
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property real range: radarMode && radarMode.range ? Number(radarMode.range) : 0

    implicitWidth: 200 * sdkView.sf
    implicitHeight: 30 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    Row {
        anchors.fill: parent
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
}
