import QtQuick 2.15

// The radar area of the settings menu: the page the radar settings model names. Leaving the
// area always ends the editing of a radar and returns to the list.
Item {
    id: widget

    objectName: "radarsSettingsWidget"

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null

    function reload() {
        radarLoader.source = model ? model.radarSource : ""
    }

    Component.onCompleted: {
        if (model)
            model.cancelEditing()
        reload()
    }
    onVisibleChanged: {
        if (!visible && model) {
            model.cancelEditing()
            reload()
        }
    }

    Connections {
        target: widget.model
        ignoreUnknownSignals: true
        function onRadarSourceChanged(radarSource) { widget.reload() }
    }

    Loader {
        id: radarLoader
        objectName: "radarLoader"
        anchors.fill: parent
    }
}
