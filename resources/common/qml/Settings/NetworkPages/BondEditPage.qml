import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// Editing of a bond profile: "Main" with its members, and "IPv4".
Rectangle {
    id: editor

    objectName: "bondEditPage"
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
            ConnEditBondPage { id: mainTab; connections: editor.connections; sf: editor.sf }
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
            enabled: mainTab.valid && ip4Tab.valid
            onClicked: {
                editor.connections.editBondConnection()
                editor.closed()
            }
        }
        Button { text: qsTr("Cancel"); onClicked: editor.closed() }
    }
}
