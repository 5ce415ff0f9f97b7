import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Editing of a Wi-Fi profile: "Main", "Wi-Fi" and "IPv4".
Rectangle {
    id: editor

    objectName: "wifiEditPage"
    property var connections: null
    property real sf: 1
    signal closed()

    color: "white"

    TabBar {
        id: tabs
        anchors.left: parent.left
        anchors.right: buttons.left
        anchors.rightMargin: 12 * editor.sf
        anchors.top: parent.top
        TabButton { text: qsTr("Main") }
        TabButton { text: qsTr("Wi-Fi") }
        TabButton { text: qsTr("IPv4") }
    }
    // The settings panel is low: the tab's fields scroll.
    Flickable {
        id: scroller
        objectName: "connectionEditorScroller"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 12 * editor.sf
        clip: true
        contentWidth: width
        contentHeight: stack.children[tabs.currentIndex] ? stack.children[tabs.currentIndex].implicitHeight : 0
        ScrollBar.vertical: ScrollBar {}
        StackLayout {
            id: stack
            width: scroller.width
            height: scroller.contentHeight
            currentIndex: tabs.currentIndex
            ConnEditMainTab { id: mainTab; connections: editor.connections; wired: false; sf: editor.sf }
            ConnEditWifiTab { id: wifiTab; connections: editor.connections; sf: editor.sf }
            ConnEditIp4Tab { id: ip4Tab; connections: editor.connections; sf: editor.sf }
        }
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12 * editor.sf
        spacing: 10 * editor.sf
        Button {
            objectName: "saveConnectionButton"
            text: qsTr("Save")
            enabled: mainTab.valid && wifiTab.valid && ip4Tab.valid
            onClicked: {
                editor.connections.editWirelessConnection()
                editor.closed()
            }
        }
        Button { text: qsTr("Cancel"); onClicked: editor.closed() }
    }
}
