import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// Position fixing by hand: lines of position to charted objects, their bearings or distances
// and sighting times, the fix computed by the chart engine, and its acceptance as the origin
// of dead reckoning on the master console.
Rectangle {
    id: widget

    readonly property var model: typeof ObservationModel !== "undefined" ? ObservationModel : null
    readonly property var masterSlave: typeof MasterSlaveHandler !== "undefined" ? MasterSlaveHandler : null
    // Without the master/slave handler this console is taken as the master.
    readonly property bool isMaster: masterSlave ? masterSlave.isMaster === true : true
    readonly property bool km: sdkView.ecsSettings
                               && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    readonly property string distanceUnit: km ? qsTr("km") : qsTr("NM")
    readonly property int calculationType: model ? model.calculationType : -1
    readonly property bool calculated: model ? model.isCalculated : false
    readonly property bool dialogOpen: modeDialog.opened || acceptDialog.opened || resetDialog.opened || timeDialog.opened
    property var devices: []
    property var candidates: []
    property string message: ""

    function rereadDevices() { devices = model ? model.getAvalDevices() : [] }
    function rereadCandidates() {
        var entries = []
        var list = model ? model.getObjectsUnderCursor() : []
        for (var i = 0; i < list.length; ++i) {
            var parts = list[i].split(";")
            if (parts.length === 3)
                entries.push({ index: i, name: parts[0], lat: parts[1], lon: parts[2] })
        }
        candidates = entries
    }
    function showCoords() {
        if (!model || !calculated)
            return
        var parts = model.getCalculatedCoords().split(";")
        if (parts.length === 2) {
            latLabel.value = parts[0]
            lonLabel.value = parts[1]
        }
    }
    function clearResults() {
        latLabel.value = qsTr("N/D")
        lonLabel.value = qsTr("N/D")
        brgLabel.value = qsTr("N/D")
        distLabel.value = qsTr("N/D")
    }
    function resultText(code) {
        switch (code) {
        case 0: return qsTr("The observation was completed successfully")
        case 1: return qsTr("Not enough LOPs for calculaton")
        case 2: return qsTr("No vessel speed or/and course")
        case 3: return qsTr("Could not find intersection points")
        case -2: return qsTr("The LOP has no date selected")
        case -1: return qsTr("The LOP has no sensor selected")
        default: return qsTr("An internal error has occurred")
        }
    }
    function calculate() {
        var code = model.calculate()
        message = resultText(code)
        if (code !== 0)
            return code
        showCoords()
        var correction = model.getCorrection()
        if (correction.length === 2) {
            brgLabel.value = Number(correction[0]).toFixed(1) + "°"
            distLabel.value = (km ? correction[1] * 1.852 : correction[1]).toFixed(1) + " " + distanceUnit
        }
        if (isMaster)
            acceptDialog.open()
        else
            model.saveToLogbook(false)
        return code
    }
    function canCalculate() {
        if (!model || calculated)
            return false
        var lines = table.count
        return calculationType === 2 ? lines === 1 : lines >= 2
    }
    function canChoose() {
        return calculationType === 2 ? table.count === 0 : table.count < 3
    }

    objectName: "ObservationWidget"
    color: styles.panelBackground

    Component.onCompleted: {
        rereadDevices()
        rereadCandidates()
        clearResults()
        showCoords()
        if (calculationType === -1)
            modeDialog.open()
    }
    // The dialogs hold this page only: the chart, the menu, the one-touch buttons and the alerts
    // stay usable while one asks. A page put away takes them with it, and the mode question
    // comes back when the page is shown again without a mode.
    onVisibleChanged: {
        if (visible) {
            showCoords()
            if (calculationType === -1)
                modeDialog.open()
        } else {
            modeDialog.close()
            acceptDialog.close()
            resetDialog.close()
            timeDialog.close()
        }
    }
    Connections {
        target: widget.model
        function onDevicesListChanged() { widget.rereadDevices() }
        function onObjectsUnderCursorChanged() { widget.rereadCandidates() }
        function onShowInfo(info) { widget.message = info }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 4 * sdkView.sf
        spacing: 4 * sdkView.sf

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Manual observations")
            font.bold: true
            font.pixelSize: 16 * sdkView.sf
            color: styles.textColor
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // The lines of position.
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                enabled: !widget.calculated && !widget.dialogOpen
                Row {
                    spacing: 2
                    Repeater {
                        model: [["№", 30], ["NAME", 110], ["LAT", 110], ["LON", 110], ["SENSOR", 130],
                                ["TIME", 150], ["BEARING (°)", 110], ["DIST" + " (" + widget.distanceUnit + ")", 110]]
                        Text {
                            width: modelData[1] * sdkView.sf
                            visible: (index !== 6 || widget.calculationType !== 1) && (index !== 7 || widget.calculationType !== 0)
                            text: modelData[0]
                            font.bold: true
                            font.pixelSize: 13 * sdkView.sf
                            color: styles.textColor
                        }
                    }
                }
                ListView {
                    id: table
                    objectName: "ObservationLinesTable"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: widget.model
                    delegate: Row {
                        id: line
                        readonly property int row: index
                        readonly property bool hasDevice: SensorRole !== 0
                        spacing: 2
                        height: 34 * sdkView.sf
                        Text { width: 30 * sdkView.sf; text: line.row + 1; color: styles.textColor; font.pixelSize: 13 * sdkView.sf; anchors.verticalCenter: parent.verticalCenter }
                        TextField {
                            width: 110 * sdkView.sf
                            text: NameRole
                            onEditingFinished: widget.model.setData(widget.model.index(line.row, 0), text, 257)
                        }
                        TextField {
                            width: 110 * sdkView.sf
                            text: LatRole
                            onEditingFinished: widget.model.setData(widget.model.index(line.row, 0), text, 258)
                        }
                        TextField {
                            width: 110 * sdkView.sf
                            text: LonRole
                            onEditingFinished: widget.model.setData(widget.model.index(line.row, 0), text, 259)
                        }
                        ComboBox {
                            width: 130 * sdkView.sf
                            model: widget.devices
                            currentIndex: SensorRole
                            onActivated: widget.model.setData(widget.model.index(line.row, 0), index, 260)
                        }
                        Button {
                            width: 150 * sdkView.sf
                            text: Number(TimeRole) === 0 ? qsTr("Enter the time")
                                                         : Qt.formatDateTime(new Date(Number(TimeRole) * 1000), "hh:mm:ss dd/MM/yyyy")
                            onClicked: timeDialog.openFor(line.row, Number(TimeRole))
                        }
                        SpinBox {
                            width: 110 * sdkView.sf
                            visible: widget.calculationType !== 1
                            enabled: line.hasDevice
                            from: 0; to: 3599; stepSize: 10
                            editable: true
                            // Shown as observed, from the ship; kept from the reference point.
                            value: isNaN(BearingRole) ? 0 : Math.round(((Number(BearingRole) + 180) % 360) * 10)
                            textFromValue: function(v) { return (v / 10).toFixed(1) }
                            valueFromText: function(t) { return Math.round(Number(t) * 10) }
                            onValueModified: widget.model.setData(widget.model.index(line.row, 0),
                                                                  ((value / 10) + 180) % 360, 261)
                        }
                        SpinBox {
                            width: 110 * sdkView.sf
                            visible: widget.calculationType !== 0
                            enabled: line.hasDevice
                            from: 0; to: 36000; stepSize: 1
                            editable: true
                            value: isNaN(DistRole) ? 0 : Math.round((widget.km ? DistRole * 1.852 : DistRole) * 100)
                            textFromValue: function(v) { return (v / 100).toFixed(2) }
                            valueFromText: function(t) { return Math.round(Number(t) * 100) }
                            onValueModified: widget.model.setData(widget.model.index(line.row, 0),
                                                                  widget.km ? value / 100 / 1.852 : value / 100, 262)
                        }
                        Button {
                            objectName: "ObservationRemoveLine"
                            icon.source: "qrc:/common/icons/Trash.svg"
                            width: 34 * sdkView.sf
                            onClicked: widget.model.removeLop(line.row)
                        }
                        Button {
                            objectName: "ObservationLocateLine"
                            icon.source: "qrc:/common/icons/Common/Location.svg"
                            width: 34 * sdkView.sf
                            onClicked: widget.model.centerMapOnLop(line.row)
                        }
                    }
                }
            }

            // Objects under the cursor and the calculation's results.
            ColumnLayout {
                Layout.preferredWidth: 260 * sdkView.sf
                Layout.fillHeight: true
                Text { text: qsTr("Objects under cursor"); font.bold: true; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
                ListView {
                    objectName: "ObservationCandidates"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: widget.candidates
                    delegate: RowLayout {
                        width: ListView.view.width
                        Column {
                            Layout.fillWidth: true
                            Text { text: modelData.name; color: styles.textColor; font.pixelSize: 13 * sdkView.sf; font.bold: true }
                            Text { text: modelData.lat + "\n" + modelData.lon; color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
                        }
                        Button {
                            objectName: "ObservationChooseObject"
                            icon.source: "qrc:/common/images/Lop/" + styles.paletteFolder + "/Lop.png"
                            icon.color: "transparent"
                            enabled: widget.canChoose() && !widget.calculated
                            onClicked: widget.model.chooseObjectUnderCursor(modelData.index)
                        }
                    }
                }
                Text { text: qsTr("Calculations"); font.bold: true; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
                GridLayout {
                    columns: 2
                    Text { text: "LAT"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { id: latLabel; objectName: "ObservationResultLat"; property string value: qsTr("N/D"); text: value; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { text: "LON"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { id: lonLabel; objectName: "ObservationResultLon"; property string value: qsTr("N/D"); text: value; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { text: "BRG"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { id: brgLabel; objectName: "ObservationResultBrg"; property string value: qsTr("N/D"); text: value; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { text: "DIST"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                    Text { id: distLabel; objectName: "ObservationResultDist"; property string value: qsTr("N/D"); text: value; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
                }
            }
        }

        Text {
            objectName: "ObservationMessage"
            Layout.fillWidth: true
            text: widget.message
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
            elide: Text.ElideRight
        }

        RowLayout {
            enabled: !widget.dialogOpen
            Button {
                objectName: "ObservationSetRefPoint"
                text: qsTr("Set ref. point")
                enabled: !widget.calculated
                checkable: true
                checked: widget.model ? widget.model.isObjectSelectingMode : false
                onClicked: widget.model.setIsObjectSelectingMode(true)
            }
            Button {
                objectName: "ObservationCalculate"
                text: qsTr("Calculate")
                enabled: widget.canCalculate()
                onClicked: widget.calculate()
            }
            Button {
                objectName: "ObservationReset"
                text: qsTr("Reset")
                onClicked: resetDialog.open()
            }
        }
    }

    // While a dialog asks, the rest of the page takes no input and is dimmed.
    MouseArea {
        objectName: "ObservationDialogShade"
        anchors.fill: parent
        z: 100
        visible: widget.dialogOpen
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel.accepted = true
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.25
        }
    }

    Dialog {
        id: modeDialog
        objectName: "ObservationModeDialog"
        width: 420 * sdkView.sf
        anchors.centerIn: parent
        modal: false
        closePolicy: Popup.NoAutoClose
        title: qsTr("Select observation mode:")
        property int choice: 0
        contentItem: Column {
            Repeater {
                model: [qsTr("Bearings"), qsTr("Distances"), qsTr("Dist. & bearings")]
                RadioButton {
                    text: modelData
                    checked: index === modeDialog.choice
                    onClicked: modeDialog.choice = index
                }
            }
        }
        footer: DialogButtonBox {
            Button {
                objectName: "ObservationModeSelect"
                text: qsTr("Select")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: widget.model.setCalculationType(choice)
    }

    Dialog {
        id: acceptDialog
        objectName: "ObservationAcceptDialog"
        width: 420 * sdkView.sf
        anchors.centerIn: parent
        modal: false
        title: qsTr("Accept as DR origin?") + "\nLAT: " + latLabel.value + "; LON: " + lonLabel.value
        closePolicy: Popup.NoAutoClose
        footer: DialogButtonBox {
            Button { objectName: "ObservationAcceptApply"; text: qsTr("Apply"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { objectName: "ObservationAcceptCancel"; text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            // Only a fix that dead reckoning took is recorded as accepted.
            var applied = widget.model.apply() === true
            widget.model.saveToLogbook(applied)
            widget.model.reset()
            if (!applied)
                widget.message = qsTr("The fix could not be accepted as DR origin")
            modeDialog.open()
        }
        onRejected: {
            widget.model.saveToLogbook(false)
            widget.model.reset()
            modeDialog.open()
        }
    }

    Dialog {
        id: resetDialog
        objectName: "ObservationResetDialog"
        width: 420 * sdkView.sf
        anchors.centerIn: parent
        modal: false
        title: qsTr("The observation will be reset.\nContinue?")
        onAboutToShow: widget.clearResults()
        footer: DialogButtonBox {
            Button { text: qsTr("Continue"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: {
            widget.model.reset()
            modeDialog.open()
        }
    }

    // The sighting time: local date and time, handed on as seconds since the epoch (UTC).
    Dialog {
        id: timeDialog
        objectName: "ObservationTimeDialog"
        width: 420 * sdkView.sf
        property int row: -1
        function openFor(line, seconds) {
            row = line
            var at = seconds > 0 ? new Date(seconds * 1000) : new Date()
            dateField.text = Qt.formatDateTime(at, "dd.MM.yyyy")
            timeField.text = Qt.formatDateTime(at, "hh:mm:ss")
            open()
        }
        function picked() {
            var d = dateField.text.split(".")
            var t = timeField.text.split(":")
            if (d.length !== 3 || t.length !== 3)
                return NaN
            var at = new Date(Number(d[2]), Number(d[1]) - 1, Number(d[0]), Number(t[0]), Number(t[1]), Number(t[2]))
            return Math.floor(at.getTime() / 1000)
        }
        anchors.centerIn: parent
        modal: false
        contentItem: Row {
            spacing: 6 * sdkView.sf
            TextField { id: dateField; inputMask: "99.99.9999" }
            TextField { id: timeField; inputMask: "99:99:99" }
        }
        footer: DialogButtonBox {
            Button { text: qsTr("Clear"); DialogButtonBox.buttonRole: DialogButtonBox.ResetRole }
            Button { text: qsTr("Apply"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onReset: {
            widget.model.setData(widget.model.index(row, 0), 0, 263)
            close()
        }
        onAccepted: {
            var seconds = picked()
            if (!isNaN(seconds))
                widget.model.setData(widget.model.index(row, 0), seconds, 263)
        }
    }
}
