import QtQuick 2.15
import QtQuick.Controls 2.15

// Remote assistance: the tunnels' and the firewall's state, the connection settings the
// remote-access service uses, its messages and its commands. Privileged only.
Item {
    id: page

    objectName: "vncPage"
    readonly property var st: typeof styles !== "undefined" ? styles : null
    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var vnc: typeof VncModel !== "undefined" ? VncModel : null
    readonly property bool privileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled : false
    property int revision: 0

    function read(getter, fallback) {
        revision
        return page.vnc ? page.vnc[getter]() : fallback
    }

    Component.onCompleted: if (page.vnc) page.vnc.refresh()

    Connections {
        target: page.vnc
        function onChanged() { page.revision++ }
    }

    // The settings panel is low: the fields scroll beside the log.
    Flickable {
        id: fieldsScroller
        objectName: "vncFieldsScroller"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: buttons.top
        anchors.margins: 12 * page.sf
        width: fields.implicitWidth
        clip: true
        contentHeight: fields.implicitHeight
        ScrollBar.vertical: ScrollBar {}
    Column {
        id: fields
        spacing: 6 * page.sf
        enabled: page.privileges

        Repeater {
            model: [[qsTr("FW status"), "getFwStatus", "fwStatus"],
                    [qsTr("VNC tunnel status"), "getVcnTunnelStatus", "vncStatus"],
                    [qsTr("SSH tunnel status"), "getSshTunnelStatus", "sshStatus"]]
            delegate: Row {
                spacing: 8 * page.sf
                Label { width: 200 * page.sf; text: modelData[0]; font.pixelSize: 15 * page.sf }
                Label { objectName: modelData[2]; text: page.read(modelData[1], ""); font.pixelSize: 15 * page.sf; font.bold: true }
            }
        }
        Row {
            spacing: 8 * page.sf
            Label { width: 200 * page.sf; text: qsTr("Host"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "vncHostField"
                width: 220 * page.sf
                placeholderText: "000.000.000.000"
                inputMask: ""
                validator: RegularExpressionValidator { regularExpression: /^$|^((25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1?[0-9]?[0-9])$/ }
                text: page.read("getHost", "")
                onTextEdited: if (acceptableInput) page.vnc.setHost(text)
            }
        }
        Row {
            spacing: 8 * page.sf
            Label { width: 200 * page.sf; text: qsTr("Port"); anchors.verticalCenter: parent.verticalCenter }
            SpinBox {
                objectName: "vncPortBox"
                from: 1; to: 65534; editable: true
                value: page.read("getPort", 22)
                onValueModified: page.vnc.setPort(value)
            }
        }
        Row {
            spacing: 8 * page.sf
            Label { width: 200 * page.sf; text: qsTr("SSH local port"); anchors.verticalCenter: parent.verticalCenter }
            SpinBox {
                objectName: "sshPortBox"
                from: 1; to: 65534; editable: true
                value: page.read("getSshPort", 2222)
                onValueModified: page.vnc.setSshPort(value)
            }
        }
        Row {
            spacing: 8 * page.sf
            Label { width: 200 * page.sf; text: qsTr("Login"); anchors.verticalCenter: parent.verticalCenter }
            TextField {
                objectName: "vncLoginField"
                width: 220 * page.sf
                text: page.read("getLogin", "assistant")
                onTextEdited: page.vnc.setLogin(text)
            }
        }
    }

    }

    ListView {
        id: log
        objectName: "vncLog"
        anchors.left: fieldsScroller.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: buttons.top
        anchors.margins: 12 * page.sf
        clip: true
        model: page.read("getMessages", [])
        onCountChanged: positionViewAtEnd()
        delegate: Text { color: page.st ? page.st.textColor : "black"; text: modelData; font.family: "monospace"; font.pixelSize: 13 * page.sf }
    }

    Row {
        id: buttons
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12 * page.sf
        spacing: 10 * page.sf
        enabled: page.privileges
        Button { objectName: "appendFwExcludeButton"; text: qsTr("Append FW exclude"); onClicked: page.vnc.appendExcludeFw() }
        Button { objectName: "restartFwButton"; text: qsTr("Restart FW"); onClicked: page.vnc.restartFw() }
        Button {
            objectName: "vncTunnelButton"
            text: page.read("getVncCloseState", true) ? qsTr("Open VNC tunnel") : qsTr("Close VNC tunnel")
            onClicked: page.vnc.toggleVnc()
        }
        Button {
            objectName: "sshTunnelButton"
            text: page.read("getSshCloseState", true) ? qsTr("Open SSH tunnel") : qsTr("Close SSH tunnel")
            onClicked: page.vnc.toggleSsh()
        }
    }
}
