import QtQuick 2.15

// Colours and image folders of the three display palettes (0 day, 1 dusk, 2 night). The
// window gives its palette; every page reads its colours from here.
QtObject {
    id: style

    property int palette: 0

    // Folder name of the palette in image paths.
    readonly property string paletteFolder: palette === 0 ? "Day" : (palette === 1 ? "Dusk" : "Night")
    readonly property bool isDay: palette === 0 || palette < 0
    readonly property bool isNight: palette >= 2

    readonly property color windowBackground: "black"
    readonly property color panelBackground: isDay ? "#e4e8ec" : (palette === 1 ? "#2a3038" : "#0c0c0e")
    readonly property color panelBackgroundAlt: isDay ? "#d2d8de" : (palette === 1 ? "#333a44" : "#141416")
    readonly property color buttonBackground: isDay ? "#f4f6f8" : (palette === 1 ? "#3a424d" : "#18181b")
    readonly property color buttonPressed: isDay ? "#9cc3e6" : (palette === 1 ? "#4f6f8f" : "#2c3440")
    readonly property color buttonHover: isDay ? "#dde9f4" : (palette === 1 ? "#46505d" : "#222228")
    readonly property color buttonBorder: isDay ? "#8a96a3" : (palette === 1 ? "#5a6470" : "#2e2e34")
    readonly property color textColor: isDay ? "#101418" : (palette === 1 ? "#d7dde4" : "#8a6f52")
    readonly property color textDisabled: isDay ? "#8b939b" : (palette === 1 ? "#6d7782" : "#4a3c2e")
    readonly property color iconColor: isDay ? "#1c2631" : (palette === 1 ? "#cfd6de" : "#8a6f52")
    readonly property color lineColor: isDay ? "#a7b1bb" : (palette === 1 ? "#4c5561" : "#26262b")
    readonly property color highlight: isDay ? "#1f6fb8" : (palette === 1 ? "#6c9cc8" : "#6b5236")
    readonly property color alarmColor: isNight ? "#a01818" : "#e02020"
    readonly property color warningColor: isNight ? "#8a6a10" : "#f0b000"
    readonly property color turnOffColor: isNight ? "#8e2424" : "#d83a3a"
    // Alerts: the counters of cautions, warnings and alarms, the strip they stand on, and the
    // blinking background of the larger most-dangerous view.
    readonly property color cautionCountColor: "#FFD500"
    readonly property color warningCountColor: "#FFA100"
    readonly property color alarmCountColor: "#FF4000"
    readonly property color alertStripBackground: isDay ? "#2b3440" : (palette === 1 ? "#1f242b" : "#0a0a0c")
    readonly property color alertStripText: isNight ? "#a08a70" : "#ffffff"
    readonly property color warningBlinkColor: isDay ? "#FFD500" : (palette === 1 ? "#EAC718" : "#B39000")
    readonly property color alarmBlinkColor: isDay ? "#FF4000" : (palette === 1 ? "#CC0000" : "#B40000")
    readonly property color dimColor: "black"
    // The wind rose's ring, ship and arrow.
    readonly property color windVesselColor: isDay ? "#5d8fc4" : (palette === 1 ? "#4f7aa6" : "#5a4630")
    readonly property real dimOpacity: 0.69

    // Pixel sizes before the scale factor.
    readonly property int fontSizeSmall: 12
    readonly property int fontSizeNormal: 14
    readonly property int fontSizeLarge: 18
    readonly property int buttonSize: 56
    readonly property int spacing: 4
    readonly property int radius: 4
}
