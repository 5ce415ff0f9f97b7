import QtQuick 2.15

// A modal dialog over the whole window: a dimmed cover that takes every click and wheel
// event, and a centred panel with a title, the caller's content and the buttons.
Item {
    id: dialog

    property string title: ""
    property string applyText: qsTr("Apply")
    property string cancelText: qsTr("Cancel")
    property bool applyVisible: true
    property bool applyEnabled: true
    property bool cancelVisible: true
    property real sf: 1.0
    property var styles: null
    property real panelWidth: 420 * sf
    default property alias content: contentColumn.data

    signal applied()
    signal cancelled()

    function open() {
        visible = true
        forceActiveFocus()
    }
    function close() {
        visible = false
    }

    anchors.fill: parent
    visible: false
    z: 1000

    Keys.onEscapePressed: {
        if (dialog.cancelVisible) {
            dialog.cancelled()
            dialog.close()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
        opacity: 0.69
    }
    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        onWheel: function(wheel) { wheel.accepted = true }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: dialog.panelWidth
        height: layout.height + 32 * dialog.sf
        radius: 6 * dialog.sf
        color: dialog.styles ? dialog.styles.panelBackground : "#e4e8ec"
        border.color: dialog.styles ? dialog.styles.buttonBorder : "#8a96a3"

        Column {
            id: layout
            anchors.centerIn: parent
            width: parent.width - 32 * dialog.sf
            spacing: 14 * dialog.sf

            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: dialog.title
                color: dialog.styles ? dialog.styles.textColor : "#101418"
                font.pixelSize: 17 * dialog.sf
                font.bold: true
            }
            Column {
                id: contentColumn
                width: parent.width
                spacing: 8 * dialog.sf
            }
            Row {
                id: buttons
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12 * dialog.sf

                DialogButton {
                    objectName: "applyButton"
                    visible: dialog.applyVisible
                    enabled: dialog.applyEnabled
                    text: dialog.applyText
                    sf: dialog.sf
                    styles: dialog.styles
                    onClicked: dialog.applied()
                }
                DialogButton {
                    objectName: "cancelButton"
                    visible: dialog.cancelVisible
                    text: dialog.cancelText
                    sf: dialog.sf
                    styles: dialog.styles
                    onClicked: { dialog.cancelled(); dialog.close() }
                }
            }
        }
    }
}
