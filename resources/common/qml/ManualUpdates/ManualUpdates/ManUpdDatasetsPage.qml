import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The installed cells under the chart window, to which a new manual update is attached: the
// cell and its compilation scale, a button that centres the chart on it, and "Select".
Rectangle {
    id: page
    objectName: "manUpdDatasetsPage"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var cells: typeof ManualUpdatesDatasetTableModel !== "undefined" ? ManualUpdatesDatasetTableModel : null
    readonly property var dictionaryModel: typeof ManualUpdatesDictionaryModel !== "undefined" ? ManualUpdatesDictionaryModel : null
    property int currentRow: -1

    signal navigateRequested(string name)

    function refresh() {
        currentRow = -1
        if (cells)
            cells.refreshTable()
    }

    color: styles.panelBackground
    Component.onCompleted: refresh()
    onVisibleChanged: if (visible) refresh()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 4 * page.sf

        RowLayout {
            Layout.fillWidth: true
            Text { Layout.preferredWidth: 220 * page.sf; text: qsTr("CELL"); color: styles.textColor; font.bold: true }
            Text { Layout.fillWidth: true; text: qsTr("COMPILATION SCALE"); color: styles.textColor; font.bold: true }
        }
        ListView {
            id: list
            objectName: "manUpdDatasetsList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: page.cells
            delegate: Rectangle {
                objectName: "cellRow_" + index
                width: list.width
                height: 28 * page.sf
                color: index === page.currentRow ? styles.highlight : "transparent"
                MouseArea {
                    anchors.fill: parent
                    onClicked: page.currentRow = index
                }
                RowLayout {
                    anchors.fill: parent
                    Text { Layout.preferredWidth: 220 * page.sf; text: DatasetRole; color: styles.textColor }
                    Text { Layout.fillWidth: true; text: CompileScaleRole; color: styles.textColor }
                    Button {
                        objectName: "cellRow_" + index + ".locate"
                        text: "\u25CE"
                        Layout.preferredWidth: 32 * page.sf
                        onClicked: if (page.cells) page.cells.locateSceneToCell(index)
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Button {
                objectName: "datasetsPage.fromEnc"
                text: qsTr("From ENC")
                onClicked: page.navigateRequested("FromMap")
            }
            Button {
                objectName: "datasetsPage.update"
                text: qsTr("Update")
                onClicked: page.refresh()
            }
            Button {
                objectName: "datasetsPage.select"
                text: qsTr("Select")
                enabled: page.currentRow >= 0
                onClicked: {
                    if (page.cells)
                        page.cells.selectDataset(page.currentRow)
                    page.navigateRequested("Dictionary")
                    if (page.dictionaryModel)
                        page.dictionaryModel.asyncLoadDictionary(true)
                }
            }
        }
    }
}
