import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The history of manual updates and user-chart objects by cell, loaded afresh on opening and
// with "Update", filtered by a text and by a span of operation times. Cells the navigator
// opened stay open when the tree is rebuilt.
Rectangle {
    id: page
    objectName: "manUpdHistoryPage"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var history: typeof ManualUpdatesHistoryModel !== "undefined" ? ManualUpdatesHistoryModel : null
    property bool busy: false
    property bool deselectShown: true
    readonly property var pageStyles: styles
    // The span of the loaded objects, in seconds since the epoch, and the one chosen.
    property real rangeStart: 0
    property real rangeStop: 0
    property bool rangeChosen: false
    // The cells the navigator opened, by cell name.
    property var expandedCells: ({})

    signal navigateRequested(string name)
    signal infoRequested(string text)

    function cellKey(index) {
        if (!history)
            return ""
        var userChart = history.getIndexByName("mariner_objects")
        if (userChart.valid && userChart.row === index.row)
            return "mariner_objects"
        return String(history.data(index, 257))
    }
    function reexpand() {
        if (!history)
            return
        for (var name in expandedCells) {
            var index = history.getIndexByName(name)
            if (index.valid)
                tree.expand(index)
        }
    }
    function rangeText() {
        if (rangeStart <= 0 && rangeStop <= 0)
            return ""
        return Qt.formatDateTime(new Date(rangeStart * 1000), "dd.MM.yyyy hh:mm") + " \u2013 "
                + Qt.formatDateTime(new Date(rangeStop * 1000), "dd.MM.yyyy hh:mm")
    }

    color: styles.panelBackground
    enabled: !busy
    Component.onCompleted: if (history) history.refresh()
    Component.onDestruction: if (history) history.clearHighlight()
    onVisibleChanged: {
        if (!history)
            return
        if (visible)
            history.refresh()
        else
            history.clearHighlight()
    }

    Connections {
        target: page.history
        function onRefreshStart() { page.busy = true }
        function onRefreshEnd(earlier, latest) {
            page.busy = false
            page.rangeChosen = false
            page.rangeStart = Math.floor(earlier.getTime() / 1000)
            page.rangeStop = Math.ceil(latest.getTime() / 1000)
        }
        function onModelReseted() { Qt.callLater(page.reexpand) }
        function onModelReset() { Qt.callLater(page.reexpand) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 4 * page.sf

        HistoryObjectsTree {
            id: tree
            objectName: "historyTree"
            Layout.fillWidth: true
            Layout.fillHeight: true
            history: page.history
            onExpanded: function(index) {
                if (page.history && page.history.rootIsParent(index)) {
                    var cells = page.expandedCells
                    cells[page.cellKey(index)] = true
                    page.expandedCells = cells
                }
            }
            onCollapsed: function(index) {
                if (page.history && page.history.rootIsParent(index)) {
                    var cells = page.expandedCells
                    delete cells[page.cellKey(index)]
                    page.expandedCells = cells
                }
            }
            onLocateClicked: function(index) {
                if (page.history.locateSceneToObject(index))
                    page.deselectShown = true
            }
            onEditClicked: function(index) {
                if (page.history.editObject(index))
                    page.navigateRequested("Edit")
            }
            onDeleteClicked: function(index) {
                deleteDialog.target = index
                deleteDialog.text = qsTr("Delete object") + " " + page.history.getObjectNameByIndex(index) + "?"
                deleteDialog.open()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 6 * page.sf
            Button {
                objectName: "historyPage.update"
                text: qsTr("Update")
                onClicked: if (page.history) page.history.refresh()
            }
            Text {
                text: qsTr("Filter:")
                color: styles.textColor
                font.pixelSize: 13 * page.sf
            }
            TextField {
                id: filterField
                objectName: "historyPage.filter"
                Layout.preferredWidth: 160 * page.sf
                text: page.history ? page.history.filter : ""
                onEditingFinished: if (page.history) page.history.setFilter(text)
            }
            Button {
                objectName: "historyPage.range"
                Layout.fillWidth: true
                flat: true
                text: page.rangeText()
                onClicked: {
                    rangePicker.start = page.rangeStart
                    rangePicker.stop = page.rangeStop
                    rangePicker.open()
                }
            }
            Button {
                objectName: "historyPage.deselect"
                text: qsTr("Deselect")
                visible: page.deselectShown
                onClicked: if (page.history && page.history.clearHighlight()) page.deselectShown = false
            }
        }
    }

    DateTimeRangePicker {
        id: rangePicker
        onRangeAccepted: function(start, stop) {
            page.rangeStart = start
            page.rangeStop = stop
            page.rangeChosen = true
            if (page.history)
                page.history.setTimeFilter(start * 1000, stop * 1000)
        }
    }

    SimpleDialog {
        id: deleteDialog
        objectName: "historyDeleteQuestion"
        property var target: null
        sf: page.sf
        styles: page.pageStyles
        applyText: qsTr("Delete")
        onApplied: {
            close()
            if (!page.history || !target)
                return
            page.infoRequested(page.history.removeObject(target) ? qsTr("The object has been deleted")
                                                                 : qsTr("Deletion error"))
        }
    }
}
