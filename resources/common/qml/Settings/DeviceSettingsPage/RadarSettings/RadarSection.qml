import QtQuick 2.15
import QtQuick.Controls 2.15

// One section of a settings page's accordion: its title opens and closes it.
Column {
    id: section

    property string title: ""
    property bool expanded: false
    default property alias content: body.data

    objectName: "section_" + title
    width: parent ? parent.width : 0
    spacing: 4 * sdkView.sf

    Rectangle {
        objectName: "sectionHeader_" + section.title
        width: section.width
        height: 32 * sdkView.sf
        radius: 3 * sdkView.sf
        color: styles.buttonBackground
        border.color: styles.buttonBorder
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * sdkView.sf
            text: (section.expanded ? "\u25BE " : "\u25B8 ") + section.title
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            onClicked: section.expanded = !section.expanded
        }
    }
    Column {
        id: body
        x: 10 * sdkView.sf
        width: section.width - 10 * sdkView.sf
        visible: section.expanded
        spacing: 4 * sdkView.sf
    }
}
