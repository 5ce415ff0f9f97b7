import QtQuick 2.15
import vlm.settings 1.3

// What the three radar panels share: the panel belongs to one radar and to a set of handler
// types, keeps the values of its keys, and follows the model's reports only for its radar and
// only while that radar's handler type is one of its own.
Column {
    id: panel

    property int radarId: -1
    property var handlerTypes: []
    // The keys whose values the panel shows.
    property var keys: []
    property var values: ({})
    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property bool radarModeOn: radarMode !== null && radarMode.isRadarModeOn === true
    readonly property bool isCurrent: model !== null && model.currentRadarIndex === radarId && radarId >= 0
    readonly property bool master: values[RadarSettings.HW_Master] === true
    readonly property bool controlEstablished: values[RadarSettings.HW_ControlEstablished] === true
    readonly property bool rejected: values[RadarSettings.CHANNEL_REJECTED] === true

    function handlerType() {
        return model ? Number(model.getSetting(radarId, RadarSettings.RadarHandlerType)) : -1
    }
    function accepts(id) {
        return id === radarId && handlerTypes.indexOf(handlerType()) >= 0
    }
    function value(key) { return values[key] }
    function number(key, fallback) {
        var v = Number(values[key])
        return isFinite(v) ? v : fallback
    }
    function refresh() {
        if (!model || radarId < 0)
            return
        var read = {}
        var all = keys.concat([RadarSettings.HW_Master, RadarSettings.HW_ControlEstablished,
                               RadarSettings.CHANNEL_REJECTED])
        for (var i = 0; i < all.length; ++i)
            read[all[i]] = model.getSetting(radarId, all[i])
        values = read
    }
    function update(id, key, v) {
        if (!accepts(id))
            return
        var copy = {}
        for (var k in values)
            copy[k] = values[k]
        copy[key] = v
        values = copy
    }
    function send(key, v) {
        if (model)
            model.setSetting(radarId, key, v)
    }

    spacing: 4 * sdkView.sf
    onRadarIdChanged: refresh()
    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: refresh()

    Connections {
        target: panel.model
        ignoreUnknownSignals: true
        function onSettingSaved(radarId, key, value) { panel.update(radarId, key, value) }
        function onInfoChanged(radarId, key, value) { panel.update(radarId, key, value) }
        function onRadarsListChanged() { panel.refresh() }
    }
}
