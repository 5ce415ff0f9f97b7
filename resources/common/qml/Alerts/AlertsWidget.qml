import QtQuick 2.15
import "qrc:/common/js/AlertIcons.js" as AlertIcons
import "qrc:/common/qml/Components"

// The "Alerts log" page of the lower panel: one row per current alert, most dangerous first,
// with its type icon, id, text, raise time with the time since, and the "ACK" button.
Rectangle {
    id: page

    readonly property var alertModel: sdkView.alertModel
    readonly property var columnShares: [0.05, 0.10, 0.35, 0.35, 0.15]
    readonly property var columnTitles: [qsTr("TYPE"), qsTr("ID"), qsTr("ALERT"), qsTr("TIME"), qsTr("ACK")]
    readonly property real rowHeight: 34 * sdkView.sf
    // The clock of the elapsed times, renewed every second while the page is shown.
    property double nowMs: Date.now()
    // Blink phase of the row icons.
    property bool blinkOn: true
    // The navigational-hazard list in place of the table.
    property bool showHazards: false

    function columnWidth(column) {
        return Math.floor(table.width * columnShares[column])
    }
    function timeText(raisedMs) {
        return Qt.formatTime(new Date(raisedMs), "hh:mm:ss") + AlertIcons.elapsedText(raisedMs, nowMs)
    }

    color: styles.panelBackground
    clip: true
    onVisibleChanged: if (visible) nowMs = Date.now()

    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: page.nowMs = Date.now()
    }
    Timer {
        interval: 500
        repeat: true
        running: page.visible
        onTriggered: page.blinkOn = !page.blinkOn
    }

    Rectangle {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 30 * sdkView.sf
        color: styles.panelBackgroundAlt

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 10 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Alerts log")
            color: styles.textColor
            font.pixelSize: styles.fontSizeLarge * sdkView.sf
            font.bold: true
        }
    }

    Row {
        id: header
        objectName: "alertsHeader"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 26 * sdkView.sf
        visible: !page.showHazards

        Repeater {
            model: page.columnTitles.length

            Rectangle {
                width: page.columnWidth(index)
                height: header.height
                color: styles.panelBackgroundAlt
                border.color: styles.lineColor
                border.width: 1
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 4 * sdkView.sf
                    anchors.rightMargin: 4 * sdkView.sf
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: page.columnTitles[index]
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeSmall * sdkView.sf
                    font.bold: true
                }
            }
        }
    }

    ListView {
        id: table
        objectName: "alertsTable"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !page.showHazards
        clip: true
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        model: page.alertModel

        delegate: Rectangle {
            id: row

            readonly property bool acknowledged: model.alertIsAcknoledgedRole === true
            readonly property bool isHazard: String(model.alertTextRole) === qsTr("Navigational hazard")

            objectName: "alertRow" + index
            width: table.width
            height: page.rowHeight
            color: table.currentIndex === index ? styles.buttonPressed
                                                : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackgroundAlt)

            MouseArea {
                anchors.fill: parent
                onClicked: table.currentIndex = index
            }

            Row {
                anchors.fill: parent

                Item {
                    width: page.columnWidth(0)
                    height: row.height
                    Image {
                        objectName: "alertIcon"
                        anchors.centerIn: parent
                        width: Math.min(parent.width, parent.height) - 6 * sdkView.sf
                        height: width
                        sourceSize.width: 64
                        sourceSize.height: 64
                        fillMode: Image.PreserveAspectFit
                        source: AlertIcons.tableIcon(model.alertDataRole, sdkView.palette, page.blinkOn)
                    }
                }
                Text {
                    width: page.columnWidth(1)
                    height: row.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: model.alertIdRole
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeNormal * sdkView.sf
                }
                Item {
                    width: page.columnWidth(2)
                    height: row.height
                    Text {
                        anchors.left: parent.left
                        anchors.right: moreButton.visible ? moreButton.left : parent.right
                        anchors.leftMargin: 6 * sdkView.sf
                        anchors.rightMargin: 6 * sdkView.sf
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: model.alertTextRole
                        color: styles.textColor
                        font.pixelSize: styles.fontSizeNormal * sdkView.sf
                    }
                    Rectangle {
                        id: moreButton
                        anchors.right: parent.right
                        anchors.rightMargin: 6 * sdkView.sf
                        anchors.verticalCenter: parent.verticalCenter
                        visible: row.isHazard
                        width: moreText.implicitWidth + 14 * sdkView.sf
                        height: parent.height - 8 * sdkView.sf
                        radius: styles.radius * sdkView.sf
                        color: moreArea.pressed ? styles.buttonPressed : styles.buttonBackground
                        border.color: styles.buttonBorder
                        Text {
                            id: moreText
                            anchors.centerIn: parent
                            text: qsTr("more")
                            color: styles.textColor
                            font.pixelSize: styles.fontSizeSmall * sdkView.sf
                        }
                        MouseArea {
                            id: moreArea
                            anchors.fill: parent
                            onClicked: page.showHazards = true
                        }
                    }
                }
                Text {
                    width: page.columnWidth(3)
                    height: row.height
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: page.timeText(Number(model.alertRaisedTimeRole))
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeNormal * sdkView.sf
                }
                Item {
                    width: page.columnWidth(4)
                    height: row.height
                    Rectangle {
                        objectName: "ackButton"
                        anchors.centerIn: parent
                        width: Math.min(parent.width - 8 * sdkView.sf, 70 * sdkView.sf)
                        height: parent.height - 8 * sdkView.sf
                        radius: styles.radius * sdkView.sf
                        enabled: !row.acknowledged
                        opacity: enabled ? 1.0 : 0.5
                        color: ackArea.pressed ? styles.buttonPressed : styles.buttonBackground
                        border.color: styles.buttonBorder
                        Text {
                            anchors.centerIn: parent
                            text: qsTr("ACK")
                            color: styles.textColor
                            font.pixelSize: styles.fontSizeNormal * sdkView.sf
                            font.bold: true
                        }
                        MouseArea {
                            id: ackArea
                            anchors.fill: parent
                            onClicked: {
                                table.currentIndex = index
                                if (page.alertModel)
                                    page.alertModel.acknoledge(table.currentIndex)
                            }
                        }
                    }
                }
            }
        }
    }

    // The objects of the navigational-hazard alert, grouped by hazard level; each row's
    // location button marks the object on the chart.
    Item {
        id: hazardPage
        objectName: "hazardPage"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: page.showHazards

        function levelText(level) {
            switch (level) {
            case 1: return qsTr("Alarm")
            case 2: return qsTr("Warning")
            case 3: return qsTr("Caution")
            case 4: return qsTr("Emergency alarm")
            default: return qsTr("N/D")
            }
        }
        function update() {
            hazardRows.clear()
            if (!page.alertModel) {
                return
            }
            var hazards = page.alertModel.getAlertHazards()
            for (var i = 0; i < hazards.length; ++i) {
                hazardRows.append({ name: String(hazards[i].name), info: String(hazards[i].info),
                                    level: levelText(hazards[i].alertPriority) })
            }
        }

        onVisibleChanged: if (visible) update()

        ListModel { id: hazardRows }

        Row {
            id: hazardHeader
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 26 * sdkView.sf
            Repeater {
                model: [{ title: qsTr("NAME"), share: 0.25 }, { title: qsTr("DESCRIPTION"), share: 0.75 }]
                Rectangle {
                    width: Math.floor(hazardHeader.width * modelData.share)
                    height: hazardHeader.height
                    color: styles.panelBackgroundAlt
                    border.color: styles.lineColor
                    border.width: 1
                    Text {
                        anchors.fill: parent
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: modelData.title
                        color: styles.textColor
                        font.pixelSize: styles.fontSizeSmall * sdkView.sf
                        font.bold: true
                    }
                }
            }
        }

        ListView {
            id: hazardList
            objectName: "hazardList"
            anchors.top: hazardHeader.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: hazardBar.top
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: hazardRows
            section.property: "level"
            section.delegate: Rectangle {
                width: hazardList.width
                height: 22 * sdkView.sf
                color: styles.panelBackgroundAlt
                Text {
                    anchors.left: parent.left
                    anchors.leftMargin: 8 * sdkView.sf
                    anchors.verticalCenter: parent.verticalCenter
                    text: section
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeSmall * sdkView.sf
                    font.bold: true
                }
            }
            delegate: Rectangle {
                width: hazardList.width
                height: Math.max(nameText.implicitHeight, infoText.implicitHeight, locationButton.height) + 8 * sdkView.sf
                color: styles.buttonBackground
                border.color: styles.lineColor
                border.width: 1
                Text {
                    id: nameText
                    x: 4 * sdkView.sf
                    width: Math.floor(hazardList.width * 0.25) - 8 * sdkView.sf
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    text: model.name
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeNormal * sdkView.sf
                }
                Text {
                    id: infoText
                    x: Math.floor(hazardList.width * 0.25) + 4 * sdkView.sf
                    width: hazardList.width - x - locationButton.width - 12 * sdkView.sf
                    anchors.verticalCenter: parent.verticalCenter
                    wrapMode: Text.WordWrap
                    text: model.info
                    color: styles.textColor
                    font.pixelSize: styles.fontSizeNormal * sdkView.sf
                }
                Rectangle {
                    id: locationButton
                    objectName: "hazardLocation" + index
                    anchors.right: parent.right
                    anchors.rightMargin: 4 * sdkView.sf
                    anchors.verticalCenter: parent.verticalCenter
                    width: 30 * sdkView.sf
                    height: 26 * sdkView.sf
                    radius: styles.radius * sdkView.sf
                    color: locationArea.pressed ? styles.buttonPressed : styles.buttonBackground
                    border.color: styles.buttonBorder
                    Image {
                        anchors.centerIn: parent
                        width: 20 * sdkView.sf
                        height: 20 * sdkView.sf
                        sourceSize: Qt.size(width, height)
                        source: "qrc:/common/icons/Common/Location.svg"
                    }
                    MouseArea {
                        id: locationArea
                        anchors.fill: parent
                        onClicked: if (page.alertModel) page.alertModel.highlightHazard(index)
                    }
                }
            }
        }

        Row {
            id: hazardBar
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 6 * sdkView.sf
            spacing: 8 * sdkView.sf
            height: 26 * sdkView.sf
            Repeater {
                model: [{ name: "hazardUpdate", text: qsTr("Update") }, { name: "hazardBack", text: qsTr("Back") }]
                Rectangle {
                    objectName: modelData.name
                    width: barText.implicitWidth + 16 * sdkView.sf
                    height: hazardBar.height
                    radius: styles.radius * sdkView.sf
                    color: barArea.pressed ? styles.buttonPressed : styles.buttonBackground
                    border.color: styles.buttonBorder
                    Text {
                        id: barText
                        anchors.centerIn: parent
                        text: modelData.text
                        color: styles.textColor
                        font.pixelSize: styles.fontSizeSmall * sdkView.sf
                    }
                    MouseArea {
                        id: barArea
                        anchors.fill: parent
                        onClicked: {
                            if (page.alertModel) {
                                page.alertModel.clearHighlightHazard()
                            }
                            if (index === 0) {
                                hazardPage.update()
                            } else {
                                page.showHazards = false
                            }
                        }
                    }
                }
            }
        }
    }
}
