import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// The vessel's registration, as the console sends it to the AIS and writes it into the
// logbook: call sign, name, MMSI, IMO number, persons on board, and the navigational status and
// ship and cargo type chosen from the texts of the chart engine's vessel dictionary.
// A text is stored when its field is left with a valid value; an invalid one is marked and
// never stored, so the transponder is never given a malformed identity.
Item {
    id: page

    objectName: "registrationPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var aisModel: typeof AisModel !== "undefined" ? AisModel : null
    readonly property var vessel: (typeof Settings !== "undefined" && Settings) ? Settings.Vessel : null
    // [code, text] pairs.
    property var statuses: []
    property var shipTypes: []

    function indexOf(list, code) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i][0] === code)
                return i
        }
        return -1
    }
    // Seven digits whose last is the check digit of the first six: their sum weighted 7 down
    // to 2, modulo 10.
    function imoValid(text) {
        if (!/^[0-9]{7}$/.test(text))
            return false
        var sum = 0
        for (var i = 0; i < 6; ++i)
            sum += Number(text.charAt(i)) * (7 - i)
        return sum % 10 === Number(text.charAt(6))
    }
    function mmsiValid(text) { return /^[1-9][0-9]{8}$/.test(text) }
    function callSignValid(text) { return /^[A-Za-z0-9]{0,32}$/.test(text) }
    function shipNameValid(text) { return /^[A-Za-z0-9 ]{0,64}$/.test(text) }

    function setting(key) { return vessel ? vessel.getSetting(key) : undefined }
    function store(key, value) {
        if (vessel)
            vessel.setSetting(key, value, true)
    }
    // A field shows its stored value again after a change made elsewhere (a configuration set
    // loaded, another page); the other fields keep what is being typed in them.
    function read(key) {
        if (!vessel)
            return
        var all = key === undefined
        if (all || key === VesselSettings.CALL_SIGN)
            callSignField.text = String(setting(VesselSettings.CALL_SIGN))
        if (all || key === VesselSettings.SHIP_NAME)
            shipNameField.text = String(setting(VesselSettings.SHIP_NAME))
        if (all || key === VesselSettings.MMSI)
            mmsiField.text = String(setting(VesselSettings.MMSI))
        if (all || key === VesselSettings.IMO)
            imoField.text = String(setting(VesselSettings.IMO))
        if (all || key === VesselSettings.PEOPLE_ON_BOARD)
            pobBox.value = Number(setting(VesselSettings.PEOPLE_ON_BOARD))
        if (all || key === VesselSettings.NAVIGATION_STATUS)
            statusBox.currentIndex = indexOf(statuses, Number(setting(VesselSettings.NAVIGATION_STATUS)))
        if (all || key === VesselSettings.SHIP_TYPE)
            typeBox.currentIndex = indexOf(shipTypes, Number(setting(VesselSettings.SHIP_TYPE)))
    }

    Component.onCompleted: {
        var s = []
        // Up to the first status without a text.
        for (var code = 0; aisModel && code < 20; ++code) {
            var text = aisModel.getNavigationalStatusString(code)
            if (text.length === 0)
                break
            s.push([code, text])
        }
        statuses = s
        var types = aisModel ? aisModel.getVisibleShipTypes() : ({})
        var t = []
        for (var key in types)
            t.push([Number(key), key + " - " + types[key]])
        t.sort(function(a, b) { return a[0] - b[0] })
        shipTypes = t
        read()
    }

    Connections {
        target: page.vessel
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            page.read(setting)
        }
    }

    component Caption: Text {
        Layout.preferredWidth: 150 * page.sf
        font.pixelSize: 15 * page.sf
    }
    component Field: TextField {
        property bool valid: true
        Layout.preferredWidth: 300 * page.sf
        enabled: page.vessel !== null
        color: valid ? "black" : "red"
        onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
    }
    component Hint: Text {
        property bool shown: false
        Layout.preferredWidth: 220 * page.sf
        // Keeps its place in the grid while hidden, so the columns do not move.
        opacity: shown ? 1 : 0
        color: "red"
        wrapMode: Text.WordWrap
        font.pixelSize: 13 * page.sf
    }

    Flickable {
        objectName: "registrationFlick"
        anchors.fill: parent
        anchors.margins: 16 * page.sf
        contentWidth: grid.width
        contentHeight: grid.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        GridLayout {
            id: grid
            columns: 6
            columnSpacing: 10 * page.sf
            rowSpacing: 8 * page.sf

            Caption { text: qsTr("Call sign") }
            Field {
                id: callSignField
                objectName: "registrationCallSign"
                valid: page.callSignValid(text)
                maximumLength: 32
                onEditingFinished: if (valid) page.store(VesselSettings.CALL_SIGN, text.toUpperCase())
            }
            Hint { shown: !callSignField.valid; text: qsTr("Letters and digits only") }

            Caption { text: qsTr("Ship's name") }
            Field {
                id: shipNameField
                objectName: "registrationShipName"
                valid: page.shipNameValid(text)
                maximumLength: 64
                onEditingFinished: if (valid) page.store(VesselSettings.SHIP_NAME, text.toUpperCase())
            }
            Hint { shown: !shipNameField.valid; text: qsTr("Letters, digits and spaces only") }

            Caption { text: qsTr("MMSI") }
            Field {
                id: mmsiField
                objectName: "registrationMmsi"
                valid: text.length === 0 || page.mmsiValid(text)
                maximumLength: 9
                inputMethodHints: Qt.ImhDigitsOnly
                onEditingFinished: if (valid) page.store(VesselSettings.MMSI, text)
            }
            Hint { shown: !mmsiField.valid; text: qsTr("Nine digits, the first not 0") }

            Caption { text: qsTr("IMO") }
            Field {
                id: imoField
                objectName: "registrationImo"
                valid: text.length === 0 || page.imoValid(text)
                maximumLength: 7
                inputMethodHints: Qt.ImhDigitsOnly
                onEditingFinished: if (valid) page.store(VesselSettings.IMO, text)
            }
            Hint { shown: !imoField.valid; text: qsTr("Seven digits with a valid check digit") }

            Caption { text: qsTr("Navigational status") }
            ComboBox {
                id: statusBox
                objectName: "registrationNavStatus"
                Layout.preferredWidth: 300 * page.sf
                model: page.statuses.map(function(s) { return s[1] })
                enabled: page.vessel !== null
                onActivated: page.store(VesselSettings.NAVIGATION_STATUS, page.statuses[index][0])
            }
            Item { Layout.preferredWidth: 220 * page.sf }

            Caption { text: qsTr("Vessel type") }
            ComboBox {
                id: typeBox
                objectName: "registrationShipType"
                Layout.preferredWidth: 300 * page.sf
                model: page.shipTypes.map(function(s) { return s[1] })
                enabled: page.vessel !== null
                onActivated: page.store(VesselSettings.SHIP_TYPE, page.shipTypes[index][0])
            }
            Item { Layout.preferredWidth: 220 * page.sf }

            Caption { text: qsTr("Persons on board") }
            SpinBox {
                id: pobBox
                objectName: "registrationPob"
                from: 0
                to: 9999
                stepSize: 1
                editable: true
                enabled: page.vessel !== null
                onValueModified: page.store(VesselSettings.PEOPLE_ON_BOARD, value)
            }
        }
    }
}
