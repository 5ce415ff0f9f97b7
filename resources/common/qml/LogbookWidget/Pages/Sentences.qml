import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/LogbookWidget/Components"

// The sentences page: the raw sensor sentences, with the columns the operator chose and the
// whole sentence on a double click.
Item {
    id: page

    readonly property var pageModel: typeof LogbookSentencesModel !== "undefined" ? LogbookSentencesModel : null
    readonly property var columns: pageModel ? pageModel.visibilityColumns : ({})

    function refresh(from, to, offset) { if (pageModel) pageModel.refresh(from, to, offset) }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function showSettings() { stack.currentIndex = 1 }
    function hideSettings() { stack.currentIndex = 0 }
    function shown(key) { return columns[key] === true }

    Component.onCompleted: {
        logbook.titleText = qsTr("Sentences")
        logbook.isTableWithSettings = true
        logbook.canShowObjects = false
        logbook.tableIsSplitOnPages = false
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = false
    }
    Connections {
        target: page.pageModel
        function onBusyChanged(busy) { logbook.isUpdating = busy }
        function onSelectRow(row) { table.selectAndCentre(row) }
    }

    StackLayout {
        id: stack
        anchors.fill: parent
        LogbookTable {
            id: table
            objectName: "LogbookSentencesTable"
            model: page.pageModel
            onDoubleClicked: {
                contentText.text = page.pageModel.data(page.pageModel.index(row, 0), 266)
                contentWindow.open()
            }
            LogbookTableColumn { title: "UTC"; role: "timeRole"; width: 70 * sdkView.sf; firstColumn: true }
            LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 70 * sdkView.sf; visible: page.shown("cbTimeZone") }
            LogbookTableColumn { title: "Sensor ID"; role: "sensorIdRole"; width: 100 * sdkView.sf; visible: page.shown("cbSensorId") }
            LogbookTableColumn { title: "Sensor name"; role: "sensorNameRole"; width: 100 * sdkView.sf; visible: page.shown("cbSensorName") }
            LogbookTableColumn { title: "Sensor priority"; role: "sensorPriorityRole"; width: 50 * sdkView.sf; visible: page.shown("cbSensorPriority") }
            LogbookTableColumn { title: "Sensor act."; role: "sensorActiveRole"; width: 70 * sdkView.sf; visible: page.shown("cbSensorActive") }
            LogbookTableColumn { title: "Data type"; role: "datatypeRole"; width: 100 * sdkView.sf; visible: page.shown("cbDatatype") }
            LogbookTableColumn { title: "Content"; role: "contentRole"; width: 250 * sdkView.sf; visible: page.shown("cbContent") }
        }
        Flow {
            spacing: 8 * sdkView.sf
            padding: 8 * sdkView.sf
            Repeater {
                model: [["Time Zone", "cbTimeZone"], ["Sensor ID", "cbSensorId"], ["Sensor name", "cbSensorName"],
                        ["Sensor priority", "cbSensorPriority"], ["Sensor act.", "cbSensorActive"],
                        ["Datatype", "cbDatatype"], ["Content", "cbContent"]]
                CheckBox {
                    text: qsTranslate("Sentences", modelData[0])
                    checked: page.shown(modelData[1])
                    onClicked: page.pageModel.setVisibilityColumn(modelData[1], checked)
                }
            }
        }
    }

    Popup {
        id: contentWindow
        objectName: "LogbookSentenceWindow"
        x: page.width / 4
        y: page.height / 4
        width: page.width / 2
        height: page.height / 2
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle { color: styles.panelBackground; border.width: 2; border.color: styles.lineColor }
        ScrollView {
            anchors.fill: parent
            TextArea {
                id: contentText
                readOnly: true
                wrapMode: TextEdit.WrapAnywhere
                color: styles.textColor
            }
        }
    }
}
