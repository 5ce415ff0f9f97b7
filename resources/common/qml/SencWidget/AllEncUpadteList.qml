import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls.Styles 1.4
import "qrc:/common/qml/Components"

// The update history of one installed cell: every applied update with its edition, date and
// information, its canceled and rejected state, the frame and location buttons of the cell and
// the way to each update's changed objects; an update is rejected with all later ones.
Item {
    id: page

    readonly property var updates: typeof SencUpdateListModel !== "undefined" ? SencUpdateListModel : null
    readonly property bool dialogOpen: rejectDialog.visible

    function back() {
        if (updates)
            updates.close()
        widget.mode = 0
    }

    objectName: "encUpdateListPage"

    component IconCell: Item {
        id: iconCell
        property string source: ""
        signal clicked()
        Image {
            anchors.centerIn: parent
            width: 20 * sdkView.sf
            height: 20 * sdkView.sf
            sourceSize: Qt.size(width, height)
            source: iconCell.source
            visible: iconCell.source !== ""
            opacity: iconCell.enabled ? 1.0 : 0.4
        }
        MouseArea {
            anchors.fill: parent
            enabled: iconCell.source !== ""
            onClicked: iconCell.clicked()
        }
    }

    C1.TableView {
        id: table
        objectName: "encUpdateListTable"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomBar.top }
        model: page.updates
        alternatingRowColors: true
        selectionMode: C1.SelectionMode.NoSelection
        headerVisible: true

        style: TableViewStyle {
            backgroundColor: styles.panelBackground
            alternateBackgroundColor: styles.buttonBackground
            textColor: styles.textColor
            rowDelegate: Rectangle {
                height: 26 * sdkView.sf
                color: styleData.alternate ? styles.buttonBackground : styles.panelBackground
            }
            headerDelegate: Rectangle {
                height: 28 * sdkView.sf
                color: styles.panelBackgroundAlt
                border.color: styles.lineColor
                Text {
                    anchors { fill: parent; leftMargin: 6 * sdkView.sf }
                    verticalAlignment: Text.AlignVCenter
                    text: styleData.value
                    color: styles.textColor
                    elide: Text.ElideRight
                    font.pixelSize: 12 * sdkView.sf
                    font.bold: true
                }
            }
        }
        itemDelegate: Text {
            verticalAlignment: Text.AlignVCenter
            leftPadding: 4 * sdkView.sf
            text: styleData.value !== undefined && styleData.value !== null ? String(styleData.value) : ""
            color: styles.textColor
            elide: Text.ElideRight
            font.pixelSize: 13 * sdkView.sf
        }

        C1.TableViewColumn { role: "updateRole"; title: qsTr("Update No"); width: 90 * sdkView.sf }
        C1.TableViewColumn { role: "editionRole"; title: qsTr("Edition No"); width: 90 * sdkView.sf }
        C1.TableViewColumn { role: "lastUpdateRole"; title: qsTr("Update date"); width: 110 * sdkView.sf }
        C1.TableViewColumn { role: "infoRole"; title: qsTr("Information"); width: 220 * sdkView.sf }
        C1.TableViewColumn {
            role: "canceledRole"
            title: qsTr("Canceled")
            width: 90 * sdkView.sf
            delegate: Text {
                objectName: "canceledText"
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4 * sdkView.sf
                text: styleData.value === true ? qsTr("Canceled") : ""
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
            }
        }
        C1.TableViewColumn {
            role: "rejectRole"
            title: qsTr("REJECT")
            width: 90 * sdkView.sf
            delegate: Item {
                Text {
                    objectName: "rejectedText"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 4 * sdkView.sf }
                    visible: styleData.value === true
                    text: qsTr("Rejected")
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
                IconCell {
                    objectName: "rejectButton"
                    anchors.fill: parent
                    visible: styleData.value !== true
                    enabled: !page.dialogOpen
                    source: "qrc:/common/icons/Common/Trash.svg"
                    onClicked: rejectDialog.open(styleData.row)
                }
            }
        }
        C1.TableViewColumn {
            role: "coverRole"
            width: 34 * sdkView.sf
            delegate: IconCell {
                objectName: "frameButton"
                enabled: !page.dialogOpen
                source: styleData.row === 0 ? (styleData.value === true ? "qrc:/common/icons/Common/Frame_full.svg"
                                                                          : "qrc:/common/icons/Common/Frame_off.svg")
                                            : ""
                onClicked: page.updates.changeDatasetCover(styleData.value !== true)
            }
        }
        C1.TableViewColumn {
            width: 34 * sdkView.sf
            delegate: IconCell {
                objectName: "cellLocationButton"
                enabled: !page.dialogOpen
                source: styleData.row === 0 ? "qrc:/common/icons/Common/Location.svg" : ""
                onClicked: page.updates.centreByCell()
            }
        }
        C1.TableViewColumn {
            width: 34 * sdkView.sf
            delegate: IconCell {
                objectName: "updateMoreButton"
                source: "qrc:/common/icons/more.svg"
                onClicked: {
                    page.updates.showUpdate(styleData.row)
                    widget.mode = 7
                }
            }
        }
    }

    Item {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 38 * sdkView.sf
        enabled: !page.dialogOpen
        SencButton {
            objectName: "encUpdateListBack"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 4 * sdkView.sf }
            text: qsTr("Back")
            onClicked: page.back()
        }
    }

    Rectangle {
        id: rejectDialog
        objectName: "rejectUpdateDialog"
        property int row: -1
        function open(updateRow) {
            row = updateRow
            visible = true
        }
        visible: false
        anchors.centerIn: parent
        width: Math.max(360 * sdkView.sf, rejectText.implicitWidth + 24 * sdkView.sf)
        height: rejectContent.implicitHeight + 24 * sdkView.sf
        color: styles.panelBackgroundAlt
        border.color: styles.buttonBorder
        radius: styles.radius
        z: 10
        Column {
            id: rejectContent
            anchors { fill: parent; margins: 12 * sdkView.sf }
            spacing: 10 * sdkView.sf
            Text {
                id: rejectText
                text: qsTr("This and subsequent updates will be rejected. Continue?")
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
            }
            Row {
                spacing: 8 * sdkView.sf
                SencButton {
                    objectName: "rejectUpdateApply"
                    text: qsTr("Reject")
                    onClicked: {
                        rejectDialog.visible = false
                        if (page.updates && page.updates.reject(rejectDialog.row))
                            page.back()
                    }
                }
                SencButton {
                    objectName: "rejectUpdateCancel"
                    text: qsTr("Cancel")
                    onClicked: rejectDialog.visible = false
                }
            }
        }
    }
}
