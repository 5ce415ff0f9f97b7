import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The user-chart files found on the mounted media; one is chosen and imported.
Rectangle {
    id: page
    objectName: "manUpdImportPage"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var controller: typeof ManualUpdates !== "undefined" ? ManualUpdates : null
    readonly property bool searching: controller ? controller.importSearchInProcess : false
    property int currentRow: -1

    signal navigateRequested(string name)

    color: styles.panelBackground

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        ListView {
            id: list
            objectName: "importPage.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            enabled: !page.searching
            model: page.controller ? page.controller.importUserChartPathes : []
            onCountChanged: if (page.currentRow >= count) page.currentRow = -1
            delegate: Rectangle {
                objectName: "importRow_" + index
                width: list.width
                height: 26 * page.sf
                color: index === page.currentRow ? styles.highlight : "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    x: 6 * page.sf
                    text: modelData
                    color: styles.textColor
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.currentRow = index
                }
            }
            BusyIndicator {
                objectName: "importPage.busy"
                anchors.centerIn: parent
                running: page.searching
                visible: running
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "importPage.search"
                text: qsTr("Search")
                enabled: !page.searching
                onClicked: {
                    page.currentRow = -1
                    page.controller.scanUserChartsImport()
                }
            }
            Button {
                objectName: "importPage.import"
                text: page.searching ? qsTr("Stop") : qsTr("Import")
                enabled: page.searching || page.currentRow >= 0
                onClicked: {
                    if (page.searching)
                        page.controller.stopImportSearch()
                    else
                        page.controller.importUserChart(page.currentRow)
                }
            }
            Button {
                objectName: "importPage.cancel"
                text: qsTr("Cancel")
                enabled: !page.searching
                onClicked: page.navigateRequested("")
            }
        }
    }
}
