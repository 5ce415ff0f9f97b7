import QtQuick 2.15
import vlm.settings 1.3

// Converts stored values (nautical miles, metres, knots) into the display units chosen in
// the application settings and back, and formats courses and positions. The conversions
// are exact inverses of each other, so a value shown and stored back does not drift.
QtObject {
    id: root

    readonly property real metresPerNauticalMile: 1852
    readonly property real metresPerFoot: 0.3048
    readonly property real kmhPerKnot: metresPerNauticalMile / 1000
    readonly property real msPerKnot: metresPerNauticalMile / 3600

    // true: nautical miles; false: kilometres
    property bool unitDistance: true
    // true: metres; false: feet
    property bool unitVerticalMeasure: true
    // true: metres; false: feet
    property bool unitDepth: true
    // true: cables; false: metres
    property bool unitSmallDistance: true
    // true: km/h; false: knots
    property bool unitSpeedVessel: true
    // 0 knots, 1 m/s, 2 km/h
    property int unitWindSpeed: 0

    readonly property string unitDistanceLabel: unitDistance ? qsTr("NM") : qsTr("km")
    readonly property string unitSmallDistanceLabel: unitSmallDistance ? qsTr("cbl") : qsTr("m")
    readonly property string unitVerticalMeasureLabel: unitVerticalMeasure ? qsTr("m") : qsTr("ft")
    readonly property string unitDepthLabel: unitDepth ? qsTr("m") : qsTr("ft")
    readonly property string unitVesselSpeedLabel: unitSpeedVessel ? qsTr("km/h") : qsTr("kn")
    readonly property string unitWindSpeedLabel: unitWindSpeed === 1 ? qsTr("m/sec")
                                                                     : (unitWindSpeed === 2 ? qsTr("km/h") : qsTr("kn"))

    function ecs() {
        return (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    }

    function refresh() {
        var settings = ecs()
        if (!settings)
            return
        unitDistance = Number(settings.getSetting(EcsSettings.UNITS_DISTANCE)) === 0
        unitVerticalMeasure = Number(settings.getSetting(EcsSettings.UNITS_VERTICAL_MEASUREMENTS)) === 0
        unitDepth = Number(settings.getSetting(EcsSettings.UNITS_DEPTH)) === 0
        unitSmallDistance = Number(settings.getSetting(EcsSettings.UNITS_SMALL_DISTANCE)) === 0
        unitSpeedVessel = Number(settings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 0
        unitWindSpeed = Number(settings.getSetting(EcsSettings.UNITS_WIND_SPEED))
    }

    property Connections ecsConnections: Connections {
        target: root.ecs()
        function onSettingChanged(setting, value) {
            root.refresh()
        }
    }

    Component.onCompleted: refresh()

    function checkDistanceRead(nm) { return unitDistance ? Number(nm) : Number(nm) * kmhPerKnot }
    function checkDistanceWrite(shown) { return unitDistance ? Number(shown) : Number(shown) / kmhPerKnot }

    function checkSmallDistanceRead(nm) {
        return unitSmallDistance ? Number(nm) * 10 : Number(nm) * metresPerNauticalMile
    }
    function checkSmallDistanceWrite(shown) {
        return unitSmallDistance ? Number(shown) / 10 : Number(shown) / metresPerNauticalMile
    }

    function checkVerticalMeasureRead(m) { return unitVerticalMeasure ? Number(m) : Number(m) / metresPerFoot }
    function checkVerticalMeasureWrite(shown) {
        return unitVerticalMeasure ? Number(shown) : Number(shown) * metresPerFoot
    }

    function checkDepthRead(m) { return unitDepth ? Number(m) : Number(m) / metresPerFoot }
    function checkDepthWrite(shown) { return unitDepth ? Number(shown) : Number(shown) * metresPerFoot }

    function checkVesselSpeedRead(kn) { return unitSpeedVessel ? Number(kn) * kmhPerKnot : Number(kn) }
    function checkVesselSpeedWrite(shown) { return unitSpeedVessel ? Number(shown) / kmhPerKnot : Number(shown) }

    function checkWindSpeedRead(kn) {
        if (unitWindSpeed === 1)
            return Number(kn) * msPerKnot
        if (unitWindSpeed === 2)
            return Number(kn) * kmhPerKnot
        return Number(kn)
    }
    function checkWindSpeedWrite(shown) {
        if (unitWindSpeed === 1)
            return Number(shown) / msPerKnot
        if (unitWindSpeed === 2)
            return Number(shown) / kmhPerKnot
        return Number(shown)
    }

    function pad(text, digits) {
        while (text.length < digits)
            text = "0" + text
        return text
    }

    function toCourseFormat(value) {
        if (value === undefined || value === null || value === "" || isNaN(Number(value)))
            return "N/D"
        var tenths = Math.round(Math.abs(Number(value)) * 10)
        var text = pad(String(Math.floor(tenths / 10)), 3) + "." + String(tenths % 10)
        return (Number(value) < 0 && tenths > 0 ? "-" : "") + text + "\u00B0"
    }

    // Degrees, a degree sign, minutes with three decimals and the hemisphere letter; the
    // minutes are rounded as a whole, so 59.9996' becomes the next degree.
    function angleToString(value, degreeDigits, positive, negative) {
        var v = Number(value)
        if (isNaN(v))
            return "N/D"
        var thousandths = Math.round(Math.abs(v) * 60000)
        var degrees = Math.floor(thousandths / 60000)
        var minutes = thousandths - degrees * 60000
        var minuteText = pad(String(Math.floor(minutes / 1000)), 2) + "." + pad(String(minutes % 1000), 3)
        return pad(String(degrees), degreeDigits) + "\u00B0" + minuteText + "'" + (v < 0 && thousandths > 0 ? negative : positive)
    }

    function latToString(latitude) { return angleToString(latitude, 2, "N", "S") }
    function lonToString(longitude) { return angleToString(longitude, 3, "E", "W") }
}
