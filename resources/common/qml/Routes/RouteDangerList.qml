import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components"

// What the route check found near one waypoint: the described hazards, which centre the chart
// on themselves, and the faults of the check.
Item {
    id: page

    objectName: "routeDangerListPage"

    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property var hazardsModel: typeof RoutesHazardsModel !== "undefined" ? RoutesHazardsModel : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles

    function waypointName() {
        return editModel ? editModel.getWpName(editModel.getHazardsWpIndex()) : ""
    }
    function leave(mode) {
        if (editModel)
            editModel.btnShowDangersClicked(-1)
        if (listModel)
            listModel.setWidgetMode(mode)
    }
    // The previous mode is set before the page is replaced, so that nothing runs in a page
    // already being unloaded; the settings page reads it only on its Cancel.
    function openSettings() {
        if (editModel)
            editModel.btnShowDangersClicked(-1)
        if (listModel) {
            listModel.setPrevWidgetMode(6)
            listModel.setWidgetMode(5)
        }
    }

    Rectangle {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 36 * page.sf
        color: styles.panelBackgroundAlt

        Text {
            objectName: "dangerListTitle"
            anchors.left: parent.left
            anchors.right: settingsButton.left
            anchors.leftMargin: 10 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("List of hazards near WP:") + " " + page.waypointName()
            font.pixelSize: 16 * page.sf
            font.bold: true
            elide: Text.ElideRight
            color: styles.textColor
        }
        Button {
            id: settingsButton
            objectName: "dangerListSettings"
            anchors.right: parent.right
            anchors.rightMargin: 6 * page.sf
            anchors.verticalCenter: parent.verticalCenter
            height: 32 * page.sf
            width: 40 * page.sf
            icon.source: "qrc:/common/icons/Menu/Settings.png"
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Route Check Settings")
            onClicked: page.openSettings()
        }
    }

    VLMTableView {
        id: table
        objectName: "RouteDangersTable"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 4 * page.sf
        sf: page.sf
        styles: page.pageStyles
        model: page.hazardsModel
        rowHeight: 34 * page.sf
        columns: [
            { title: "", role: "coordRole", width: 48 * page.sf },
            { title: qsTr("Description"), role: "nameRole", width: 900 * page.sf }
        ]
        cellDelegate: Item {
            readonly property int cellRow: parent.row
            readonly property string cellRole: parent.role
            readonly property var cellModel: parent.rowModel

            Button {
                objectName: visible ? "hazardLocate_" + cellRow : ""
                anchors.centerIn: parent
                width: 36 * page.sf
                height: 28 * page.sf
                visible: cellRole === "coordRole" && cellModel !== null && cellModel.coordRole === true
                icon.source: "qrc:/common/icons/Common/Location.svg"
                onClicked: if (page.hazardsModel) page.hazardsModel.centerMapToHazard(cellRow)
            }
            Text {
                objectName: visible ? "hazardText_" + cellRow : ""
                anchors.fill: parent
                anchors.leftMargin: 6 * page.sf
                visible: cellRole === "nameRole"
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: visible && cellModel !== null ? cellModel.nameRole : ""
                font.pixelSize: 14 * page.sf
                color: styles.textColor
            }
        }
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "dangerListBack"
            text: qsTr("Back")
            onClicked: page.leave(1)
        }
    }
}
