import QtQuick 2.15
import RadarModeComponents 1.0

// The bearing scale and range rings of radar mode around the own ship on the main scene.
DynamicPainter {
    id: painter
    objectName: "azimuthCircle"
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null

    range: radarMode ? radarMode.range : 0
    isRRVisible: radarMode ? radarMode.isRRVisible : false
    scaleFactor: typeof Gui !== "undefined" && Gui ? Gui.scaleFactor : 1.0
    antialiasing: true
}
