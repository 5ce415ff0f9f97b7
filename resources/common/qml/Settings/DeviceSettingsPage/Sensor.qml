import QtQuick 2.15
import QtQuick.Controls 2.15

// The page of one sensor: its name and priority, its interface, the sentences it takes and
// what it sends.
Item {
    id: page

    objectName: "sensorPage"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property var menu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    property var params: ({})
    readonly property int sensorType: params.SensorType !== undefined ? params.SensorType : -1
    // The port types the sensor may use, "No port" first.
    property var portTypes: [100]
    readonly property int portType: portTypes[portBox.currentIndex] !== undefined ? portTypes[portBox.currentIndex] : 100
    // The name the sensor had before the INS took it over.
    property string nameBeforeIns: ""
    readonly property var speeds: [4800, 9600, 19200, 38400, 57600, 115200]
    readonly property string ipPattern: "^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"

    function portName(type) {
        switch (type) {
        case 0: return qsTr("TCP client")
        case 1: return qsTr("Serial")
        case 2: return "61162-450"
        case 3: return qsTr("TCP server")
        case 4: return qsTr("UDP receiver")
        case 5: return qsTr("UDP sender")
        default: return qsTr("No port")
        }
    }
    function reservedName(name) {
        return name === "DR" || name === "MAN" || name.indexOf("M_") === 0
    }
    function entryParts(entry) {
        return entry.split(";")
    }
    function sentenceOn(name) {
        var list = model ? model.editSensorSentences : []
        for (var i = 0; i < list.length; ++i) {
            var parts = entryParts(list[i])
            if (parts[0] === name)
                return parts[1] === "t"
        }
        return false
    }
    function sentenceCrc(name) {
        var list = model ? model.editSensorSentences : []
        for (var i = 0; i < list.length; ++i) {
            var parts = entryParts(list[i])
            if (parts[0] === name)
                return parts[2] === "t"
        }
        return false
    }
    // The page's rules for the sentences a heading sensor or a speed log takes, then the change.
    function switchSentence(name, on, crc) {
        if (!model)
            return
        if (name === "NSR*" && on === sentenceOn(name)) {
            model.setSentenceEnabled(name, on, crc, true)
            return
        }
        if (name === "NSR*") {
            if (on) {
                nameBeforeIns = nameField.text
                model.setInsEnabled(true)
                nameField.text = "INS"
            } else {
                model.setInsEnabled(false)
                if (nameBeforeIns.length > 0)
                    nameField.text = nameBeforeIns
            }
            return
        }
        if (on && sensorType === 1) {
            if (name === "HDG") {
                var off = ["HCR", "HDT", "THS", "VDO", "VHW"]
                for (var i = 0; i < off.length; ++i)
                    model.setSentenceEnabled(off[i], false, false, false)
            } else if (name !== "ROT") {
                model.setSentenceEnabled("HDG", false, false, false)
            }
        } else if (on && sensorType === 6) {
            if (name === "VBW")
                model.setSentenceEnabled("VHW", false, false, false)
            else
                model.setSentenceEnabled("VBW", false, false, false)
        }
        model.setSentenceEnabled(name, on, crc, true)
    }
    function answer() {
        var a = {
            "Name": nameField.text,
            "Priority": prioritySpin.value,
            "PosX": Number(posXField.text),
            "PosY": Number(posYField.text),
            "PortType": portType,
            "CheckSfi": checkSfiBox.checked,
            "CheckTagCrc": checkTagCrcBox.checked,
            "TagPedantic": tagPedanticBox.checked,
            "StrictParsing": strictBox.checked,
            "DataRecording": recordingBox.checked,
            "RSTA": rstaBox.checked,
            // Sent for every sensor: a sensor without a port keeps its filter and time-out too.
            "diffCorr": diffCorrBox.checked,
            "Talkers": talkersField.text,
            "Timeout": timeoutSpin.value
        }
        if (portType !== 100) {
            a["TcpIP"] = ipField.text
            a["TcpPort"] = Number(portField.text)
            a["TcpSrvPort"] = Number(portField.text)
            a["Path"] = pathBox.currentText
            a["BaudRate"] = speeds[speedBox.currentIndex]
            a["Bits"] = bitsBox.currentIndex + 5
            a["Parity"] = parityBox.currentIndex
            a["StopBits"] = stopBitsBox.currentIndex
            a["Mode"] = modeBox.currentIndex
            a["UdpSenderIP"] = portType === 2 ? groupFields.address : ipField.text
            a["UdpSenderPort"] = portType === 2 ? groupFields.port : Number(portField.text)
            a["UdpReceiverPort"] = Number(portField.text)
            if (portType === 2)
                a["ListenAddress"] = listenField.text
        }
        return a
    }
    function btnSaveClicked() {
        if (!model)
            return
        if (reservedName(nameField.text)) {
            if (menu)
                menu.showInfo(qsTr("The name is reserved"))
            return
        }
        var saved = model.setEditableSensorParameters(answer())
        if (menu)
            menu.showInfo(saved ? qsTr("Settings saved") : qsTr("Settings were not saved"))
    }

    Component.onCompleted: {
        if (!model)
            return
        params = model.getEditableSensorParameters()
        var types = [100]
        var available = params.AvailablePorts !== undefined ? params.AvailablePorts : []
        for (var i = 0; i < available.length; ++i)
            if (available[i] >= 0 && available[i] <= 5)
                types.push(available[i])
        portTypes = types
        var current = types.indexOf(params.PortType)
        portBox.currentIndex = current >= 0 ? current : 0
        nameField.text = params.Name
        prioritySpin.value = params.Priority
        timeoutSpin.value = Math.max(1, params.Timeout)
        talkersField.text = params.Talkers
        posXField.text = String(params.PosX)
        posYField.text = String(params.PosY)
        strictBox.checked = params.StrictParsing
        diffCorrBox.checked = params.diffCorr
        rstaBox.checked = params.RSTA
        recordingBox.checked = params.DataRecording
        checkSfiBox.checked = params.CheckSfi === true
        checkTagCrcBox.checked = params.CheckTagCrc !== false
        tagPedanticBox.checked = params.TagPedantic !== false
        ipField.text = params.IP !== undefined ? params.IP : ""
        portField.text = String(params.Port !== undefined ? params.Port : 0)
        listenField.text = params.ListenAddress !== undefined ? params.ListenAddress : "0.0.0.0"
        var speed = speeds.indexOf(params.BaudRate)
        speedBox.currentIndex = speed >= 0 ? speed : speeds.length - 1
        bitsBox.currentIndex = params.Bits !== undefined ? params.Bits - 5 : 3
        parityBox.currentIndex = params.Parity !== undefined ? params.Parity : 0
        stopBitsBox.currentIndex = params.StopBits !== undefined ? params.StopBits : 0
        modeBox.currentIndex = params.Mode !== undefined ? params.Mode : 0
        var path = pathBox.find(params.Path)
        pathBox.currentIndex = path >= 0 ? path : 0
    }

    component FieldLabel: Text {
        width: 170 * sdkView.sf
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: styles.textColor
        font.pixelSize: 14 * sdkView.sf
        wrapMode: Text.WordWrap
    }

    Column {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10 * sdkView.sf
        spacing: 8 * sdkView.sf
        Button {
            objectName: "sensorSaveButton"
            text: qsTr("Save")
            enabled: talkersField.acceptableInput && (page.portType !== 2 || groupFields.acceptable)
            onClicked: page.btnSaveClicked()
        }
        Button {
            id: backButton
            objectName: "sensorBackButton"
            text: qsTr("Back")
            onClicked: if (page.model) page.model.editDevice(-1)
        }
    }

    Flickable {
        id: fieldsView
        objectName: "sensorFields"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        width: 420 * sdkView.sf
        contentHeight: fieldsColumn.height
        clip: true

        Column {
            id: fieldsColumn
            width: parent.width
            spacing: 6 * sdkView.sf

            Text {
                objectName: "sensorTitle"
                text: page.params.Type !== undefined ? page.params.Type : ""
                color: styles.textColor
                font.pixelSize: 17 * sdkView.sf
                font.bold: true
            }
            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Name") }
                TextField {
                    id: nameField
                    objectName: "sensorNameField"
                    width: 200 * sdkView.sf
                }
            }
            Text {
                visible: page.reservedName(nameField.text)
                text: qsTr("The name is reserved")
                color: "red"
                font.pixelSize: 13 * sdkView.sf
            }
            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Priority") }
                SpinBox { id: prioritySpin; objectName: "sensorPrioritySpin"; from: 0; to: 99; editable: true }
            }
            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Timeout, sec.") }
                SpinBox { id: timeoutSpin; objectName: "sensorTimeoutSpin"; from: 1; to: 999; editable: true }
            }
            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Talkers") }
                TextField {
                    id: talkersField
                    objectName: "sensorTalkersField"
                    width: 200 * sdkView.sf
                    placeholderText: "*"
                    // Empty, "*", or talkers such as GP,II separated by commas.
                    validator: RegularExpressionValidator {
                        regularExpression: /^$|^\*$|^(([A-NR-TV-Z][A-Z]|U[A-Z0-9])(,([A-NR-TV-Z][A-Z]|U[A-Z0-9]))*)$/
                    }
                }
            }
            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Antenna X, m") }
                TextField { id: posXField; width: 80 * sdkView.sf; validator: DoubleValidator {} }
                FieldLabel { text: qsTr("Y, m"); width: 40 * sdkView.sf }
                TextField { id: posYField; width: 80 * sdkView.sf; validator: DoubleValidator {} }
            }
            CheckBox { id: strictBox; objectName: "strictParsingBox"; text: qsTr("Strict verification") }
            CheckBox {
                id: diffCorrBox
                objectName: "diffCorrBox"
                visible: page.sensorType === 0 || page.params.isPosition === true
                text: qsTr("Differential receiver")
            }
            CheckBox {
                id: rstaBox
                visible: page.sensorType === 4
                text: qsTr("Supports targets association")
            }
            CheckBox { id: recordingBox; objectName: "dataRecordingBox"; text: qsTr("Data recording") }

            Row {
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Interface") }
                ComboBox {
                    id: portBox
                    objectName: "sensorPortBox"
                    width: 200 * sdkView.sf
                    model: page.portTypes.map(function(t) { return page.portName(t) })
                }
            }
            Text {
                objectName: "nonSolasNotice"
                visible: page.portType !== 1 && page.portType !== 2 && page.portType !== 100
                text: qsTr("Non-SOLAS interface!")
                color: "orange"
                font.pixelSize: 14 * sdkView.sf
                font.bold: true
            }

            // Serial port.
            Column {
                visible: page.portType === 1
                spacing: 6 * sdkView.sf
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Port") }
                    ComboBox {
                        id: pathBox
                        objectName: "serialPathBox"
                        width: 200 * sdkView.sf
                        model: page.params.TTYs !== undefined ? page.params.TTYs : []
                    }
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Speed") }
                    ComboBox { id: speedBox; width: 200 * sdkView.sf; model: page.speeds }
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Bits") }
                    ComboBox { id: bitsBox; width: 200 * sdkView.sf; model: ["5", "6", "7", "8"] }
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Parity") }
                    ComboBox { id: parityBox; width: 200 * sdkView.sf; model: [qsTr("None"), qsTr("Odd"), qsTr("Even")] }
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Stop bits") }
                    ComboBox { id: stopBitsBox; width: 200 * sdkView.sf; model: ["1", "1.5", "2"] }
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Mode") }
                    ComboBox { id: modeBox; width: 200 * sdkView.sf; model: ["232", "422", qsTr("485 two-wire"), qsTr("485 four-wire")] }
                }
            }

            // Network ports.
            Row {
                visible: page.portType === 0 || page.portType === 5
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("IP address") }
                TextField {
                    id: ipField
                    objectName: "sensorIpField"
                    width: 200 * sdkView.sf
                    validator: RegularExpressionValidator { regularExpression: new RegExp(page.ipPattern) }
                }
            }
            Row {
                visible: page.portType === 0 || (page.portType >= 3 && page.portType <= 5)
                spacing: 8 * sdkView.sf
                FieldLabel { text: qsTr("Port") }
                TextField {
                    id: portField
                    objectName: "sensorNetPortField"
                    width: 120 * sdkView.sf
                    validator: IntValidator { bottom: page.portType === 0 ? 0 : 1024; top: 65535 }
                }
            }
            Column {
                visible: page.portType === 2
                spacing: 6 * sdkView.sf
                SensorGroupFields {
                    id: groupFields
                    groups: page.params.TransmissionGroups !== undefined ? page.params.TransmissionGroups : []
                    groupName: page.params.TrGroupName !== undefined ? page.params.TrGroupName : ""
                    address: page.params.UdpSenderIP !== undefined ? page.params.UdpSenderIP : ""
                    port: page.params.UdpSenderPort !== undefined ? page.params.UdpSenderPort : 0
                }
                Row {
                    spacing: 8 * sdkView.sf
                    FieldLabel { text: qsTr("Listen address") }
                    TextField {
                        id: listenField
                        width: 200 * sdkView.sf
                        validator: RegularExpressionValidator { regularExpression: new RegExp(page.ipPattern) }
                    }
                }
                CheckBox { id: checkSfiBox; text: qsTr("Check SFI") }
                CheckBox { id: checkTagCrcBox; text: qsTr("Check TAG checksum") }
                CheckBox { id: tagPedanticBox; text: qsTr("Strict TAG verification") }
            }
        }
    }

    // The sentences the sensor takes.
    Flickable {
        id: sentencesView
        objectName: "sentencesView"
        anchors.left: fieldsView.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        width: 560 * sdkView.sf
        contentHeight: sentencesColumn.height
        clip: true

    Column {
        id: sentencesColumn
        width: parent.width
        spacing: 4 * sdkView.sf

        Text {
            text: qsTr("Sentences")
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Text {
            objectName: "insNotice"
            visible: page.sentenceOn("NSR*")
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("*This sensor receives data from the INS.") + "\n" +
                  qsTr("Take into account the NSR (Navigation Status Report) data from the INS.")
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
        }
        Flow {
            width: parent.width
            spacing: 6 * sdkView.sf
            Repeater {
                model: page.model ? page.model.editSensorSentences : []
                delegate: Row {
                    readonly property var parts: page.entryParts(modelData)
                    spacing: 2 * sdkView.sf
                    Text {
                        width: 44 * sdkView.sf
                        anchors.verticalCenter: parent.verticalCenter
                        text: parts[0]
                        color: styles.textColor
                        font.pixelSize: 13 * sdkView.sf
                    }
                    CheckBox {
                        objectName: "sentenceOn_" + parts[0]
                        text: qsTr("On")
                        checked: parts[1] === "t"
                        onClicked: page.switchSentence(parts[0], checked, parts[2] === "t")
                    }
                    CheckBox {
                        objectName: "sentenceCrc_" + parts[0]
                        text: qsTr("CRC")
                        checked: parts[2] === "t"
                        enabled: parts[1] === "t"
                        onClicked: page.switchSentence(parts[0], parts[1] === "t", checked)
                    }
                }
            }
        }
    }
    }

    SensorMonitor {
        anchors.left: sentencesView.right
        anchors.right: buttons.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        formattedOnly: false
    }
}
