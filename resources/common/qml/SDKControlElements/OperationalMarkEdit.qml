import QtQuick 2.15
import QtQuick.Controls 2.15

// The editor of an operational mark clicked on the chart: its name and description, saved
// through the logbook's event-marks model.
Rectangle {
    id: editor

    property int number: -1

    function show(x, y, markNumber, markName, markText) {
        // The mark already shown keeps its place and whatever the user has typed.
        if (visible && markNumber === number)
            return
        number = markNumber
        nameField.text = markName
        descriptionField.text = markText
        var w = parent ? parent.width : 0
        var h = parent ? parent.height : 0
        editor.x = x + width > w ? x - width : x
        editor.y = y + height > h ? y - height : y
        editor.visible = true
    }
    function hide() {
        number = -1
        nameField.text = ""
        descriptionField.text = ""
        editor.visible = false
    }
    function save() {
        if (number < 0)
            return
        if (typeof LogbookEventsModel === "undefined" || LogbookEventsModel === null)
            return
        if (LogbookEventsModel.updateMark(number, nameField.text, descriptionField.text))
            hide()
    }

    visible: false
    width: 250 * sdkView.sf
    height: 150 * sdkView.sf
    color: styles.panelBackground
    border.color: styles.buttonBorder
    radius: 4 * sdkView.sf

    Column {
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        spacing: 4 * sdkView.sf

        Row {
            width: parent.width
            spacing: 4 * sdkView.sf
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Name:")
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
            TextField {
                id: nameField
                objectName: "markNameField"
                width: parent.width - 2 * (26 * sdkView.sf) - 60 * sdkView.sf
                height: 28 * sdkView.sf
                font.pixelSize: 13 * sdkView.sf
            }
            Image {
                objectName: "markConfirm"
                width: 26 * sdkView.sf
                height: width
                source: "qrc:/common/icons/check.svg"
                MouseArea { anchors.fill: parent; onClicked: editor.save() }
            }
            Image {
                objectName: "markClose"
                width: 26 * sdkView.sf
                height: width
                source: "qrc:/common/icons/close.svg"
                MouseArea { anchors.fill: parent; onClicked: editor.hide() }
            }
        }
        Text {
            text: qsTr("Description:")
            color: styles.textColor
            font.pixelSize: 13 * sdkView.sf
        }
        TextArea {
            id: descriptionField
            objectName: "markDescriptionField"
            width: parent.width
            height: 70 * sdkView.sf
            wrapMode: TextEdit.Wrap
            font.pixelSize: 13 * sdkView.sf
        }
    }
}
