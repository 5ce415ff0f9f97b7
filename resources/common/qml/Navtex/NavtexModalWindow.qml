import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"

// The floating window of the message being read, beside the user-chart editor: its text,
// which the navigator may edit before handing it over, the buttons that hand its text and its
// positions to the object being edited, and the notices of the model. Dragged by its title.
Rectangle {
    id: window

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var model: typeof NavtexModel !== "undefined" ? NavtexModel : null

    function open() {
        if (messageText.text.length === 0)
            window.takeMessage()
        visible = true
    }
    function close() {
        visible = false
    }
    function takeMessage() {
        var message = model ? model.getReadMessage() : null
        messageText.text = message ? message.messageBody : ""
    }

    visible: false
    width: 440 * sf
    height: 380 * sf
    color: styles.panelBackground
    border.color: styles.buttonBorder
    radius: styles.radius

    Connections {
        target: window.model
        function onMessageLoaded() { window.takeMessage() }
        function onShowInfo(info) { infoLine.show(info) }
    }

    // Clicks and the wheel stay in the window.
    MouseArea {
        anchors.fill: parent
        onWheel: function(wheel) { wheel.accepted = true }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * window.sf
        spacing: 6 * window.sf

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 30 * window.sf
            color: styles.panelBackgroundAlt
            Text {
                anchors.left: parent.left
                anchors.leftMargin: 8 * window.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Navtex message")
                color: styles.textColor
                font.pixelSize: 14 * window.sf
                font.bold: true
            }
            MouseArea {
                anchors.fill: parent
                drag.target: window
                drag.axis: Drag.XAndYAxis
                drag.minimumX: 0
                drag.minimumY: 0
                drag.maximumX: window.parent ? window.parent.width - window.width : 0
                drag.maximumY: window.parent ? window.parent.height - window.height : 0
            }
            Button {
                objectName: "navtexWindowClose"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                width: height
                text: "\u2715"
                onClicked: window.close()
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            TextArea {
                id: messageText
                objectName: "navtexEditText"
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                font.family: "monospace"
                font.pixelSize: 13 * window.sf
                onTextChanged: if (window.model) window.model.setEditedText(messageText.text)
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8 * window.sf
            Button {
                objectName: "navtexInfoToUO"
                Layout.fillWidth: true
                text: qsTr("Info to Usr Obj")
                onClicked: if (window.model) window.model.infoToUO()
            }
            Button {
                objectName: "navtexCoordsToUO"
                Layout.fillWidth: true
                text: qsTr("Coords to Usr Obj")
                enabled: window.model !== null && !window.model.parsingActive
                onClicked: if (window.model) window.model.parseCoordsToUO()
            }
        }

        ShowInfoTarne {
            id: infoLine
            objectName: "navtexWindowInfo"
            Layout.fillWidth: true
            duration: 5000
        }
    }
}
