import QtQuick 2.15
import vlm.settings 1.3

// The radar's range control bound to a radar panel: "up" sends RangeUp, "down" RangeDown.
RadarDistanceScale {
    id: control
    property var panel: null

    objectName: "radarRangeControl"
    range: panel ? panel.number(RadarSettings.RangeNm, 0) : 0
    upEnablded: panel ? panel.value(RadarSettings.RangeUpEnabled) === true : false
    downEnablded: panel ? panel.value(RadarSettings.RangeDownEnabled) === true : false
    onUpClicked: if (panel) panel.send(RadarSettings.RangeUp, undefined)
    onDownClicked: if (panel) panel.send(RadarSettings.RangeDown, undefined)
}
