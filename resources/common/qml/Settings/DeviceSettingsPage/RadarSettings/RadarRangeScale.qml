import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The radar's range with the arrows that step it; the arrows are commands.
Row {
    id: row

    property var panel: null

    objectName: "rangeScale"
    spacing: 6 * sdkView.sf
    height: 32 * sdkView.sf

    Button {
        objectName: "rangeDown"
        text: "\u25C0"
        enabled: row.panel ? row.panel.value(RadarSettings.RangeDownEnabled) === true : false
        onClicked: row.panel.command(RadarSettings.RangeDown)
    }
    Text {
        width: 90 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: row.panel && row.panel.value(RadarSettings.RangeNm) !== undefined
              ? Number(row.panel.value(RadarSettings.RangeNm)) + " " + qsTr("NM") : qsTr("N/D")
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
    }
    Button {
        objectName: "rangeUp"
        text: "\u25B6"
        enabled: row.panel ? row.panel.value(RadarSettings.RangeUpEnabled) === true : false
        onClicked: row.panel.command(RadarSettings.RangeUp)
    }
}
