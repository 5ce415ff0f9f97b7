import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components/Dialogs"
import "../History"

// The manual updates and user-chart objects picked on the chart: empty when shown, filled by
// each click on the chart while picking is on.
Rectangle {
    id: page
    objectName: "manUpdFromMapPage"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var history: typeof ManualUpdatesHistoryModel !== "undefined" ? ManualUpdatesHistoryModel : null
    property bool picking: false
    property bool deselectShown: true
    readonly property var pageStyles: styles

    signal navigateRequested(string name)
    signal infoRequested(string text)

    function leave() {
        if (!history)
            return
        if (picking) {
            history.deactivateStatePickToObjectsFromChart()
            picking = false
        }
        history.clearHighlight()
    }

    color: styles.panelBackground
    Component.onCompleted: if (history) history.reset()
    Component.onDestruction: leave()
    onVisibleChanged: {
        if (visible) {
            if (history)
                history.reset()
        } else {
            leave()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 4 * page.sf

        HistoryObjectsTree {
            id: tree
            objectName: "fromMapTree"
            Layout.fillWidth: true
            Layout.fillHeight: true
            history: page.history
            showType: true
            onLocateClicked: function(index) {
                if (page.history.locateSceneToObject(index))
                    page.deselectShown = true
            }
            onEditClicked: function(index) {
                page.navigateRequested("Edit")
                page.history.editObject(index)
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
                objectName: "fromMapPage.pick"
                text: page.picking ? qsTr("Cancel") : qsTr("Select from chart")
                onClicked: {
                    if (!page.history)
                        return
                    if (page.picking) {
                        page.history.deactivateStatePickToObjectsFromChart()
                        page.picking = false
                    } else {
                        page.picking = page.history.activateStatePickToObjectsFromChart()
                    }
                }
            }
            Button {
                objectName: "fromMapPage.deselect"
                text: qsTr("Deselect")
                visible: page.deselectShown
                onClicked: if (page.history && page.history.clearHighlight()) page.deselectShown = false
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "fromMapPage.back"
                text: qsTr("Back")
                onClicked: page.navigateRequested("")
            }
        }
    }

    SimpleDialog {
        id: deleteDialog
        objectName: "fromMapDeleteQuestion"
        property var target: null
        sf: page.sf
        styles: page.pageStyles
        applyText: qsTr("Delete")
        onApplied: {
            close()
            if (!page.history || !target)
                return
            if (page.history.removeObject(target)) {
                page.infoRequested(qsTr("The object has been deleted"))
                page.history.refresh()
            } else {
                page.infoRequested(qsTr("Deletion error"))
            }
        }
    }
}
