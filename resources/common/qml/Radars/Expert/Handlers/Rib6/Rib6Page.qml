import QtQuick 2.15
import vlm.settings 1.3

// What the RIB-6 expert pages share: the radar named by the global current-radar entry, its
// values read and written by radar id, and updates taken only while that radar is a RIB-6.
Column {
    id: page

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    property int revision: 0
    readonly property int radarId: {
        var unused = revision
        var id = model ? model.getConfigs(RadarSettings.RadarCurrentId) : undefined
        return id === undefined || id === null ? -1 : Number(id)
    }
    readonly property bool isRib6: {
        var unused = revision
        return model !== null && radarId >= 0
               && Number(model.getSetting(radarId, RadarSettings.RadarHandlerType_id)) === RadarSettings.HandlerRib6
    }

    signal keyUpdated(int key, var value)

    function value(key) {
        var unused = revision
        return model && radarId >= 0 ? model.getSetting(radarId, key) : undefined
    }
    function number(key, fallback) {
        var v = value(key)
        return v === undefined || v === null || !isFinite(Number(v)) ? fallback : Number(v)
    }
    function list(key) {
        var v = value(key)
        return v ? v : []
    }
    function send(key, v) {
        if (model && radarId >= 0)
            model.setSetting(radarId, key, v)
    }
    function command(key) { send(key, null) }
    function take(id, key, v) {
        if (id === -1 && key === RadarSettings.RadarCurrentId) {
            revision = revision + 1
            return
        }
        if (id !== radarId || !isRib6)
            return
        revision = revision + 1
        keyUpdated(key, v)
    }

    width: parent ? parent.width : 0
    spacing: 6 * sdkView.sf

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onSettingSaved(radarId, key, value) { page.take(radarId, key, value) }
        function onInfoChanged(radarId, key, value) { page.take(radarId, key, value) }
        function onRadarsListChanged() { page.revision = page.revision + 1 }
    }
}
