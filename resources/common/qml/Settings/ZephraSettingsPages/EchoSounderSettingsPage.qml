import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The echo sounder in use: its transducer offsets from the waterline and from the keel and the
// sentence that feeds the depth, saved with every change; once a second the depths it reports.
Column {
    id: page

    objectName: "echoSounderSettings"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var echoSettings: (typeof Settings !== "undefined" && Settings) ? Settings.Echo : null
    readonly property var model: typeof EchoSounderDiagramModel !== "undefined" ? EchoSounderDiagramModel : null
    property string echoName: ""
    property string echoId: ""
    property string checkText: ""
    property var echoData: []
    property real temperature: NaN
    property bool loading: false
    readonly property var echoDataLabels: [qsTr("DBT below transducer"), qsTr("DPT below transducer"), qsTr("DPT offset"),
                                           qsTr("DPT max range"), qsTr("Below surface"), "", qsTr("Below transducer"),
                                           qsTr("Below keel")]

    function depthText(value) {
        return (value === undefined || isNaN(value)) ? qsTr("N/D") : Number(value).toFixed(2) + " " + qsTr("m")
    }
    function read() {
        if (!echoSettings)
            return
        loading = true
        echoName = echoSettings.getCurrentEchoName()
        echoId = String(echoSettings.getSetting(EchoSettings.CURRENT_ECHOSOUNDER))
        var p = echoSettings.getParameters(echoId)
        zeBox.value = Math.round(Number(p["ze"] || 0) * 10)
        zkBox.value = Math.round(Number(p["zk"] || 0) * 10)
        sentenceBox.currentIndex = Number(p["sentIndex"] || 0) === 1 ? 1 : 0
        loading = false
    }
    function save() {
        if (loading || !echoSettings || echoName.length === 0)
            return
        var ze = zeBox.value / 10
        var zk = zkBox.value / 10
        echoSettings.checkZeZk(ze, zk)
        echoSettings.modifyParameters(echoId, { "ze": ze, "zk": zk, "zt": 0, "zl": 0, "zv": 0, "ztCheck": false,
                                               "zvCheck": false, "sentIndex": sentenceBox.currentIndex })
    }
    function refreshData() {
        if (model) {
            echoData = model.getEchoData()
            temperature = model.temperature
        }
    }

    spacing: 10 * sf
    Component.onCompleted: {
        read()
        refreshData()
    }

    Connections {
        target: page.echoSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            if (setting === EchoSettings.CURRENT_ECHOSOUNDER)
                page.read()
        }
        function onShowInfo(text) {
            page.checkText = text
        }
    }
    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.refreshData()
    }

    Text {
        objectName: "echoInUse"
        text: page.echoName.length > 0 ? qsTr("Echo sounder:") + " " + page.echoName : qsTr("No active echo sounder")
        font.pixelSize: 16 * page.sf
        font.bold: true
    }
    Row {
        spacing: 12 * page.sf
        enabled: page.echoName.length > 0
        Text {
            width: 220 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Transducer offset from WL")
            font.pixelSize: 14 * page.sf
        }
        // Tenths of a metre: 0 to 29.9 m.
        SpinBox {
            id: zeBox
            objectName: "echoZe"
            from: 0
            to: 299
            stepSize: 1
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: page.save()
        }
    }
    Row {
        spacing: 12 * page.sf
        enabled: page.echoName.length > 0
        Text {
            width: 220 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Transducer offset from keel")
            font.pixelSize: 14 * page.sf
        }
        SpinBox {
            id: zkBox
            objectName: "echoZk"
            from: 0
            to: 299
            stepSize: 1
            editable: true
            textFromValue: function(value) { return (value / 10).toFixed(1) }
            valueFromText: function(text) { return Math.round(Number(text) * 10) }
            onValueModified: page.save()
        }
    }
    Row {
        spacing: 12 * page.sf
        enabled: page.echoName.length > 0
        Text {
            width: 220 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Sentence")
            font.pixelSize: 14 * page.sf
        }
        ComboBox {
            id: sentenceBox
            objectName: "echoSentence"
            model: ["DPT", "DBT"]
            onActivated: page.save()
        }
    }
    Text {
        objectName: "echoCheck"
        visible: page.checkText.length > 0
        text: page.checkText
        textFormat: Text.RichText
        font.pixelSize: 14 * page.sf
    }
    Column {
        spacing: 4 * page.sf
        Repeater {
            model: [0, 1, 2, 3, 4, 6, 7]
            delegate: Row {
                spacing: 12 * page.sf
                Text {
                    width: 220 * page.sf
                    text: page.echoDataLabels[modelData]
                    font.pixelSize: 13 * page.sf
                }
                Text {
                    objectName: "echoData" + modelData
                    text: page.depthText(page.echoData.length === 8 ? page.echoData[modelData] : NaN)
                    font.pixelSize: 13 * page.sf
                }
            }
        }
        Row {
            spacing: 12 * page.sf
            Text { width: 220 * page.sf; text: qsTr("Water temperature"); font.pixelSize: 13 * page.sf }
            Text {
                objectName: "echoWaterTemperature"
                text: isNaN(page.temperature) ? qsTr("N/D") : page.temperature.toFixed(1) + " °C"
                font.pixelSize: 13 * page.sf
            }
        }
    }
}
