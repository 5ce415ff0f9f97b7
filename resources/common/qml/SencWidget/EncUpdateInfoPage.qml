import QtQuick 2.15
import QtQuick.Controls 1.4 as C1
import QtQuick.Controls.Styles 1.4
import "qrc:/common/qml/Components"

// The chart objects one update changed, with centring on each and showing the update on the
// main chart.
Item {
    id: page

    readonly property var records: typeof UpdateRecordsModel !== "undefined" ? UpdateRecordsModel : null

    objectName: "encUpdateInfoPage"

    C1.TableView {
        id: table
        objectName: "encUpdateRecordsTable"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bottomBar.top }
        model: page.records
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

        C1.TableViewColumn { role: "objectNameRole"; title: qsTr("OBJECT"); width: 220 * sdkView.sf }
        C1.TableViewColumn { role: "updateNumberRole"; title: qsTr("Update No"); width: 90 * sdkView.sf }
        C1.TableViewColumn { role: "updateIssueDateRole"; title: qsTr("Update date"); width: 110 * sdkView.sf }
        C1.TableViewColumn { role: "operationRole"; title: qsTr("OPERATION"); width: 140 * sdkView.sf }
        C1.TableViewColumn {
            width: 34 * sdkView.sf
            delegate: Item {
                Image {
                    anchors.centerIn: parent
                    width: 20 * sdkView.sf
                    height: 20 * sdkView.sf
                    sourceSize: Qt.size(width, height)
                    source: "qrc:/common/icons/Common/Location.svg"
                }
                MouseArea {
                    objectName: "recordLocationButton"
                    anchors.fill: parent
                    onClicked: page.records.centre(styleData.row)
                }
            }
        }
    }

    Item {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 38 * sdkView.sf
        Row {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 4 * sdkView.sf }
            spacing: 8 * sdkView.sf
            SencButton {
                objectName: "encUpdateShowButton"
                text: page.records && page.records.isHighlighted ? qsTr("Hide from chart") : qsTr("Show on chart")
                onClicked: page.records.btnShowClicked()
            }
            SencButton {
                objectName: "encUpdateInfoBack"
                text: qsTr("Back")
                onClicked: {
                    if (page.records)
                        page.records.close()
                    widget.mode = 6
                }
            }
        }
    }
}
