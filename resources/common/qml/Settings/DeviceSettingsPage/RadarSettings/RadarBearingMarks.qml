import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// "Marks for the period": one of the radar module's bearing counts, or a count typed in. A
// typed count that is none of the entries is written with the index -1; the list stays.
Row {
    id: row

    property var panel: null

    spacing: 6 * sdkView.sf
    height: 32 * sdkView.sf

    function entries() {
        var v = panel ? panel.list(RadarSettings.Radar_BearingPPR_list) : []
        return v ? v : []
    }
    function write(text) {
        var count = parseInt(text, 10)
        if (isNaN(count))
            return
        var list = entries()
        var index = -1
        for (var i = 0; i < list.length; ++i) {
            if (Number(list[i]) === count) {
                index = i
                break
            }
        }
        panel.send(RadarSettings.Radar_BearingPPR_id, index)
        panel.send(RadarSettings.Radar_BearingPPR, count)
    }

    Text {
        width: 150 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: qsTr("Marks for the period")
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
    }
    ComboBox {
        id: box
        objectName: "bearingMarks"
        width: 160 * sdkView.sf
        editable: true
        model: row.entries()
        currentIndex: row.panel ? row.panel.number(RadarSettings.Radar_BearingPPR_id, -1) : -1
        validator: IntValidator { bottom: 0 }
        // The shown count is the radar's, whether or not it is one of the entries.
        editText: row.panel && row.panel.value(RadarSettings.Radar_BearingPPR) !== undefined
                  ? String(row.panel.value(RadarSettings.Radar_BearingPPR)) : ""
        onActivated: function(index) {
            row.panel.send(RadarSettings.Radar_BearingPPR_id, index)
            row.panel.send(RadarSettings.Radar_BearingPPR, Number(textAt(index)))
        }
        onAccepted: row.write(editText)
    }
}
