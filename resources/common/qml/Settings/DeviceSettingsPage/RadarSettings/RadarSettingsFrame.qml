import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// What every handler's settings page shares: the edited radar, its values as the model
// confirms or the radar module reports them, the header with the handler's name and the
// radar's name, the sections one under the other, and the bottom bar with the oscillogram
// and the way back to the radar list.
Item {
    id: frame

    objectName: "radarSettingsPage"

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    property int radarId: -1
    // Values that came with settingSaved or infoChanged, each key's in a holder of its own, so
    // that a report re-evaluates only the bindings that show its key; the rest is read from the
    // model.
    property var values: ({})
    // Read by the bindings of the keys read from the model: they read again when a key gets
    // its first holder, the radars' settings are replaced or another radar becomes current.
    property int revision: 0
    property bool hardwareEnabled: true
    property bool masterVisible: true
    // How the oscillogram window labels its two channels for this handler.
    property string oscFirstLabel: qsTr("Raw")
    property string oscSecondLabel: qsTr("Filter")
    property bool oscRpuHardware: false
    property bool oscSelector: true
    default property alias sections: sectionColumn.data

    signal keyUpdated(int key, var value)

    function value(key) {
        var holder = values[key]
        if (holder !== undefined)
            return holder.changes >= 0 ? holder.value : undefined
        if (frame.revision < 0)
            return undefined
        return model ? model.getSetting(key) : undefined
    }
    function number(key, fallback) {
        var v = Number(value(key))
        return isFinite(v) && value(key) !== undefined && value(key) !== null ? v : fallback
    }
    function list(key) {
        var v = model ? model.getConfigs(key) : undefined
        return v ? v : []
    }
    function send(key, v) {
        if (model)
            model.setSetting(key, v)
    }
    // Commands carry no value.
    function command(key) {
        if (model)
            model.setSetting(key, null)
    }
    function take(id, key, v) {
        if (id !== radarId)
            return
        var holder = values[key]
        if (holder === undefined) {
            values[key] = holderComponent.createObject(frame, { value: v })
            revision = revision + 1
        } else {
            holder.value = v
            holder.changes = holder.changes + 1
        }
        keyUpdated(key, v)
    }
    function oscillogramWindow() {
        return typeof radarOscWindow !== "undefined" ? radarOscWindow : null
    }
    function toggleOscillogram() {
        var w = oscillogramWindow()
        if (!w)
            return
        if (w.visible) {
            w.visible = false
            return
        }
        w.firstLabel = oscFirstLabel
        w.secondLabel = oscSecondLabel
        w.rpuHardware = oscRpuHardware
        w.selectorVisible = oscSelector
        w.show()
    }
    function back() {
        var w = oscillogramWindow()
        if (w)
            w.visible = false
        if (model)
            model.cancelEditing()
    }

    Component.onCompleted: radarId = model ? model.getEditingRadarIndex() : -1

    Connections {
        target: frame.model
        ignoreUnknownSignals: true
        function onSettingSaved(radarId, key, value) { frame.take(radarId, key, value) }
        function onInfoChanged(radarId, key, value) { frame.take(radarId, key, value) }
        function onRadarsListChanged() { frame.revision = frame.revision + 1 }
        function onCurrentRadarIndexChanged(index) { frame.revision = frame.revision + 1 }
    }

    Component {
        id: holderComponent
        QtObject {
            property var value
            // Counts the values taken: an equal value re-evaluates the key's bindings too.
            property int changes: 0
        }
    }

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10 * sdkView.sf
        spacing: 6 * sdkView.sf

        Text {
            objectName: "radarHardwareLabel"
            text: qsTr("Hardware: ") + (frame.model ? frame.model.getEditingRadarHandlerTypeName() : "")
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Row {
            spacing: 8 * sdkView.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Name")
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
            TextField {
                objectName: "radarNameField"
                width: 260 * sdkView.sf
                text: String(frame.value(RadarSettings.DisplayedName) || "")
                font.pixelSize: 13 * sdkView.sf
                onAccepted: frame.send(RadarSettings.DisplayedName, text)
            }
        }
    }

    Flickable {
        id: flick
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: bottomBar.top
        anchors.margins: 10 * sdkView.sf
        clip: true
        contentHeight: sectionColumn.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: sectionColumn
            width: flick.width
            spacing: 4 * sdkView.sf
        }
    }

    Row {
        id: bottomBar
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        spacing: 10 * sdkView.sf
        Button {
            objectName: "oscillogramButton"
            text: qsTr("Oscillogram")
            onClicked: frame.toggleOscillogram()
        }
        Button {
            objectName: "radarBackButton"
            text: qsTr("Back")
            onClicked: frame.back()
        }
    }
}
