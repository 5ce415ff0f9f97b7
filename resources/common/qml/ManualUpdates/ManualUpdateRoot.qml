import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The manual updates and the user chart: a selector of "History", "User chart" and "Manual
// update" over a stack of pages. Pages ask for the next page by name; the user-chart pages
// offer import and export, whose results show in the strip at the bottom.
Rectangle {
    id: root
    objectName: "ManualUpdateRoot"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var controller: typeof ManualUpdates !== "undefined" ? ManualUpdates : null
    readonly property var objectEditor: typeof ManualUpdatesObjectEditorModel !== "undefined" ? ManualUpdatesObjectEditorModel : null
    readonly property var dictionaryModel: typeof ManualUpdatesDictionaryModel !== "undefined" ? ManualUpdatesDictionaryModel : null
    readonly property var sections: [qsTr("History"), qsTr("User chart"), qsTr("Manual update")]
    readonly property var sectionPages: [
        "qrc:/common/qml/ManualUpdates/ManualUpdates/History/HistoryTable.qml",
        "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdDictionaryPage.qml",
        "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdDatasetsPage.qml"
    ]
    readonly property var namedPages: ({
        "FromMap": "qrc:/common/qml/ManualUpdates/ManualUpdates/FromMap/FromMapTable.qml",
        "Dictionary": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdDictionaryPage.qml",
        "Edit": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdEditPage.qml",
        "Slaves": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdSlavesPage.qml",
        "Import": "qrc:/common/qml/ManualUpdates/ManualUpdates/ManUpdImportPage.qml"
    })
    readonly property string currentPage: stack.currentItem ? stack.currentItem.objectName : ""
    readonly property bool userChartOpen: selector.currentIndex === 1 && currentPage === "manUpdDictionaryPage"
                                          && dictionaryModel !== null && !dictionaryModel.isMU

    // Forgets the page history and opens the section's first page.
    function selectSection(index) {
        if (objectEditor)
            objectEditor.clear()
        stack.clear()
        stack.push(sectionPages[index])
    }
    // "" goes back; any other name opens that page next.
    function navigate(name) {
        if (name === "") {
            if (stack.depth > 1)
                stack.pop()
            return
        }
        var source = namedPages[name]
        if (source)
            stack.push(source)
    }
    // The NAVTEX page's way in: the user chart's dictionary.
    function openUserChartDictionary() {
        selector.currentIndex = 1
        selectSection(1)
    }
    function showInfo(text) {
        infoLine.show(text)
    }

    color: styles.panelBackground
    Component.onCompleted: selectSection(selector.currentIndex)

    Connections {
        target: root.controller
        function onShowInfo(info) { infoLine.show(info) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 34 * root.sf
            color: styles.panelBackgroundAlt
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 6 * root.sf
                anchors.rightMargin: 6 * root.sf
                spacing: 8 * root.sf
                ComboBox {
                    id: selector
                    objectName: "manualUpdatesSelector"
                    model: root.sections
                    currentIndex: 2
                    Layout.preferredWidth: 160 * root.sf
                    onActivated: root.selectSection(index)
                }
                Text {
                    objectName: "manualUpdatesTitle"
                    Layout.fillWidth: true
                    text: root.currentPage === "manUpdImportPage" ? qsTr("User chart import") : selector.currentText
                    color: styles.textColor
                    font.pixelSize: 14 * root.sf
                    font.bold: true
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "userChartImport"
                    text: qsTr("Import")
                    visible: root.userChartOpen
                    onClicked: root.navigate("Import")
                }
                Button {
                    objectName: "userChartExport"
                    text: qsTr("Export")
                    visible: root.userChartOpen
                    onClicked: exportDialog.open()
                }
            }
        }

        StackView {
            id: stack
            objectName: "manualUpdatesStack"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
        }
    }

    Connections {
        target: stack.currentItem
        ignoreUnknownSignals: true
        function onNavigateRequested(name) { root.navigate(name) }
        function onClassChosen(theme, className) { root.navigate("Edit") }
        function onInfoRequested(text) { infoLine.show(text) }
    }

    ShowInfoTarne {
        id: infoLine
        objectName: "manualUpdatesInfo"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6 * root.sf
        z: 10
    }

    MediaSelectDialog {
        id: exportDialog
        objectName: "userChartExportDialog"
        parent: Overlay.overlay ? Overlay.overlay : root
        mediaSource: root.controller
        onExportRequested: function(medium) {
            if (root.controller)
                root.controller.exportUserChart(medium)
        }
    }
}
