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
    // The panel's values, each key's in a holder of its own, so that a report re-evaluates only
    // the rows that show its key.
    property var values: ({})
    // Read by the rows of keys without a holder: they read again when a key gets one.
    property int revision: 0
    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var radarMode: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property bool radarModeOn: radarMode !== null && radarMode.isRadarModeOn === true
    readonly property bool isCurrent: model !== null && model.currentRadarIndex === radarId && radarId >= 0
    readonly property bool master: value(RadarSettings.HW_Master) === true
    readonly property bool controlEstablished: value(RadarSettings.HW_ControlEstablished) === true
    readonly property bool rejected: value(RadarSettings.CHANNEL_REJECTED) === true

    function handlerType() {
        return model ? Number(model.getSetting(radarId, RadarSettings.RadarHandlerType)) : -1
    }
    function accepts(id) {
        return id === radarId && handlerTypes.indexOf(handlerType()) >= 0
    }
    function value(key) {
        var holder = values[key]
        if (holder !== undefined)
            return holder.changes >= 0 ? holder.value : undefined
        // No value yet: the row follows the revision, which the key's first value bumps.
        void panel.revision
        return undefined
    }
    // Gives the key its value; false when the key had no holder yet.
    function hold(key, v) {
        var holder = values[key]
        if (holder === undefined) {
            values[key] = holderComponent.createObject(panel, { value: v })
            return false
        }
        holder.value = v
        holder.changes = holder.changes + 1
        return true
    }
    function number(key, fallback) {
        var v = Number(value(key))
        return isFinite(v) ? v : fallback
    }
    function refresh() {
        if (!model || radarId < 0)
            return
        var all = keys.concat([RadarSettings.HW_Master, RadarSettings.HW_ControlEstablished,
                               RadarSettings.CHANNEL_REJECTED])
        var read = {}
        for (var i = 0; i < all.length; ++i)
            read[all[i]] = model.getSetting(radarId, all[i])
        // What the panel held beyond its keys is read again as nothing.
        for (var k in values) {
            if (!read.hasOwnProperty(k))
                read[k] = undefined
        }
        var added = false
        for (var key in read) {
            if (!hold(key, read[key]))
                added = true
        }
        if (added)
            revision = revision + 1
    }
    function update(id, key, v) {
        if (!accepts(id))
            return
        if (!hold(key, v))
            revision = revision + 1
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

    Component {
        id: holderComponent
        QtObject {
            property var value
            // Counts the values taken: an equal value re-evaluates the key's rows too.
            property int changes: 0
        }
    }
}
