import QtQuick 2.15
import QtQuick.Controls 2.15

// The connection to the water-level data source: its address and the user's login and password
// (hidden unless the eye is toggled), editable only while no connection is up or under way, and
// one button that connects, shows the attempt, or disconnects. The line below shows the model's
// messages.
Item {
    id: page

    objectName: "waterpostsSettingsPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var model: typeof WaterpostsModel !== "undefined" ? WaterpostsModel : null
    readonly property bool running: model ? model.isWaterPostConnectionRunning : false
    readonly property bool connected: model ? model.waterpostsConnect : false
    readonly property bool editable: model !== null && !running && !connected
    property bool passwordShown: false
    property string info: ""

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onShowInfo(text) { page.info = text }
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        spacing: 12 * page.sf

        Row {
            spacing: 12 * page.sf
            Text {
                width: 120 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Address")
                font.pixelSize: 15 * page.sf
            }
            TextField {
                objectName: "waterpostsAddress"
                width: 260 * page.sf
                enabled: page.editable
                text: page.model ? page.model.address : ""
                onTextEdited: if (page.model) page.model.setAddress(text)
            }
        }
        Row {
            spacing: 12 * page.sf
            Text {
                width: 120 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Login")
                font.pixelSize: 15 * page.sf
            }
            TextField {
                objectName: "waterpostsLogin"
                width: 260 * page.sf
                enabled: page.editable
                text: page.model ? page.model.login : ""
                onTextEdited: if (page.model) page.model.setLogin(text)
            }
        }
        Row {
            spacing: 12 * page.sf
            Text {
                width: 120 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Password")
                font.pixelSize: 15 * page.sf
            }
            TextField {
                objectName: "waterpostsPassword"
                width: 222 * page.sf
                enabled: page.editable
                echoMode: page.passwordShown ? TextInput.Normal : TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                text: page.model ? page.model.password : ""
                onTextEdited: if (page.model) page.model.setPassword(text)
            }
            Button {
                objectName: "waterpostsPasswordEye"
                width: 32 * page.sf
                checkable: true
                checked: page.passwordShown
                text: "👁"
                onToggled: page.passwordShown = checked
            }
        }
        Button {
            objectName: "waterpostsConnectButton"
            width: 160 * page.sf
            enabled: page.model !== null && !page.running && page.model.isNetworkAvailable
            text: page.connected ? qsTr("Disconnect") : (page.running ? qsTr("Connecting...") : qsTr("Connect"))
            onClicked: {
                if (page.connected)
                    page.model.disconnectDataSource()
                else
                    page.model.connectDataSource()
            }
        }
        Text {
            objectName: "waterpostsInfo"
            text: page.info
            font.pixelSize: 13 * page.sf
        }
    }
}
