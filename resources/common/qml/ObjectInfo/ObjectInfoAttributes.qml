import QtQuick 2.15

// The attribute list of a feature or the facts of a cell; a double click opens what an
// attribute names.
ListView {
    id: list

    property var table: null

    objectName: "objectInfoAttributes"
    model: table
    clip: true
    delegate: Rectangle {
        width: list.width
        height: 24 * sdkView.sf
        color: index % 2 ? styles.buttonBackground : styles.panelBackground
        Text {
            x: 8 * sdkView.sf
            width: list.width * 0.4
            anchors.verticalCenter: parent.verticalCenter
            text: NameRole !== undefined ? NameRole : ""
            color: styles.textColor
            elide: Text.ElideRight
            font.pixelSize: 12 * sdkView.sf
        }
        Text {
            x: list.width * 0.45
            width: list.width * 0.55 - 8 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: ValueRole !== undefined ? ValueRole : ""
            color: styles.textColor
            elide: Text.ElideRight
            font.pixelSize: 12 * sdkView.sf
        }
        MouseArea {
            anchors.fill: parent
            onDoubleClicked: list.table.showAtt(index)
        }
    }
}
