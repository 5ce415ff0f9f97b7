import QtQuick 2.15

// Shows an operational mark that the user clicked on the chart: its number, name and text.
// Editing comes with the event marks of the logbook.
Rectangle {
    id: editor

    property int number: 0
    property string name: ""
    property string text: ""

    function openAt(x, y, markNumber, markName, markText) {
        number = markNumber
        name = markName
        text = markText
        editor.x = x
        editor.y = y
        editor.visible = true
    }
    function close() {
        editor.visible = false
    }

    visible: false
    width: 260 * sdkView.sf
    height: content.implicitHeight + 16 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder
    radius: 4 * sdkView.sf

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 8 * sdkView.sf
        spacing: 4 * sdkView.sf

        Text {
            width: parent.width
            elide: Text.ElideRight
            text: editor.number + "  " + editor.name
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
            font.bold: true
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: editor.text
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: editor.close()
    }
}
