import QtQuick 2.15

// The water-level posts of the data source: a click selects a post for the level chart, a
// double click activates it for the navigation panel ("•" before its name).
Rectangle {
    id: page

    objectName: "waterpostsList"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var model: typeof WaterpostsModel !== "undefined" ? WaterpostsModel : null
    property int selectedRow: -1

    color: styles.panelBackground

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onSelectedPostNameChanged(name) {
            if (name.length === 0)
                page.selectedRow = -1
        }
    }

    Item {
        id: header
        width: parent.width
        height: 32 * page.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 8 * page.sf
            text: qsTr("WLPOST")
            color: styles.textColor
            font.pixelSize: 15 * page.sf
            font.bold: true
        }
        Rectangle {
            objectName: "waterpostsRefresh"
            anchors.right: parent.right
            anchors.rightMargin: 6 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            width: 26 * page.sf
            height: 24 * page.sf
            radius: 3 * page.sf
            color: refreshArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                anchors.centerIn: parent
                text: "⟳"
                color: styles.textColor
                font.pixelSize: 14 * page.sf
            }
            MouseArea {
                id: refreshArea
                anchors.fill: parent
                onClicked: if (page.model) page.model.sendRefreshPosts()
            }
        }
    }

    ListView {
        id: list
        objectName: "waterpostsListView"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        model: page.model ? page.model.postsList : []
        delegate: Rectangle {
            objectName: "waterpostRow" + index
            width: list.width
            height: 28 * page.sf
            color: index === page.selectedRow ? styles.buttonPressed : "transparent"
            Text {
                objectName: "waterpostName"
                anchors.verticalCenter: parent.verticalCenter
                x: 8 * page.sf
                width: parent.width - 16 * page.sf
                elide: Text.ElideRight
                text: (page.model && index === page.model.activatedIndex ? "• " : "") + modelData
                color: styles.textColor
                font.pixelSize: 13 * page.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    if (page.model && index !== page.selectedRow) {
                        page.selectedRow = index
                        page.model.postSelected(index)
                    }
                }
                onDoubleClicked: {
                    if (page.model && index !== page.model.activatedIndex)
                        page.model.postActivated(index)
                }
            }
        }
    }
}
