.pragma library

// Image files of the alert list, one folder per display palette. An alert is described by the
// three digits of the list's "alertDataRole": priority (0 caution, 1 warning, 2 alarm,
// 3 emergency), state (0 normal, 1 responsibility transferred, 2 acknowledged, 3 rectified
// and unacknowledged, 4 silenced, 5 active and unacknowledged) and acknowledged (0 or 1).

var base = "qrc:/common/images/AlertsList/"
var stateParts = ["transf_", "ackn_", "rectif_", "sil_", "unackn_"]

function paletteFolder(palette) {
    return palette === 1 ? "dusk/" : (palette === 2 ? "night/" : "day/")
}

// The three numbers of an "alertDataRole" text; null when it is not one.
function parse(data) {
    var text = String(data)
    if (!/^[0-9]{3}$/.test(text))
        return null
    return { priority: Number(text[0]), state: Number(text[1]), acknowledged: text[2] === "1" }
}

// Elapsed time since a raise: " + ", the hours and the minutes when not zero (the minutes as
// "00" when the hours are shown), then the seconds, each with at least two digits.
function elapsedText(raisedMs, nowMs) {
    var total = Math.max(0, Math.floor((nowMs - raisedMs) / 1000))
    var hours = Math.floor(total / 3600)
    var minutes = Math.floor((total % 3600) / 60)
    var seconds = total % 60
    function two(value) { return value < 10 ? "0" + value : String(value) }
    var text = " + "
    if (hours > 0)
        text += two(hours) + ":"
    if (minutes > 0 || hours > 0)
        text += two(minutes) + ":"
    return text + two(seconds)
}

// The image of a row of the alert table. `phaseOn` is the blink phase: acknowledged warnings
// and alarms always show "on", unacknowledged ones and emergencies follow the phase.
function tableIcon(data, palette, phaseOn) {
    var alert = parse(data)
    if (alert === null)
        return ""
    var folder = base + paletteFolder(palette)
    switch (alert.priority) {
    case 0:
        return folder + (alert.state === 0 ? "caution_normal.png" : "caution.png")
    case 1:
    case 2: {
        var prefix = alert.priority === 1 ? "warning_" : "alarm_"
        if (alert.state === 0)
            return folder + prefix + "normal.png"
        if (alert.state < 1 || alert.state > 5)
            return ""
        var on = alert.acknowledged || phaseOn
        return folder + prefix + stateParts[alert.state - 1] + (on ? "on.png" : "off.png")
    }
    case 3:
        return folder + (phaseOn ? "emergency_on.png" : "emergency_off.png")
    default:
        return ""
    }
}

// The image of the most-dangerous panels: "caution.png" for every caution, and "on" or "off"
// following the blink phase for every warning, alarm and emergency.
function panelIcon(priority, state, palette, phaseOn) {
    var folder = base + paletteFolder(palette)
    var suffix = phaseOn ? "on.png" : "off.png"
    switch (priority) {
    case 0:
        return folder + "caution.png"
    case 1:
    case 2: {
        var prefix = priority === 1 ? "warning_" : "alarm_"
        if (state === 0)
            return folder + prefix + "normal.png"
        if (state < 1 || state > 5)
            return ""
        return folder + prefix + stateParts[state - 1] + suffix
    }
    case 3:
        return folder + "emergency_" + suffix
    default:
        return ""
    }
}
