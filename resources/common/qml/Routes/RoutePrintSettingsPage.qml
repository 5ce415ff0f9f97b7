import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components"

// The settings of the route document: only the named waypoints, and which columns the
// waypoint table shows. Nothing is stored until "Apply".
Rectangle {
    id: page

    objectName: "routePrintSettingsPage"

    readonly property var printModel: typeof PrintController !== "undefined" ? PrintController : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    readonly property var columns: printModel ? printModel.getRouteColumnList() : []

    color: styles.panelBackground

    Connections {
        target: page.printModel
        ignoreUnknownSignals: true
        function onShowInfo(info) { infoLine.show(info) }
    }

    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 44 * page.sf
        color: styles.panelBackgroundAlt
        Text {
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 10 * page.sf }
            text: qsTr("Document settings")
            color: styles.textColor
            font.pixelSize: 18 * page.sf
            font.bold: true
        }
    }

    Flickable {
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: bottomBar.top; margins: 10 * page.sf }
        contentHeight: settings.height
        clip: true

        Column {
            id: settings
            width: parent.width
            spacing: 4 * page.sf

            Text {
                text: qsTr("Filter by waypoints")
                color: styles.textColor
                font.pixelSize: 16 * page.sf
                font.bold: true
            }
            CheckBox {
                id: onlyNamed
                objectName: "onlyNamedBox"
                text: qsTr("Only named waypoints")
                checked: page.printModel ? page.printModel.getIsOnlyNamed() : false
            }
            Item { width: 1; height: 8 * page.sf }
            Text {
                text: qsTr("Displaying by selected columns")
                color: styles.textColor
                font.pixelSize: 16 * page.sf
                font.bold: true
            }
            Grid {
                columns: 2
                columnSpacing: 24 * page.sf
                Repeater {
                    id: columnBoxes
                    model: page.columns
                    CheckBox {
                        objectName: "columnBox"
                        text: modelData
                        checked: page.printModel ? page.printModel.getColumnInclude(index) : true
                    }
                }
            }
        }
    }

    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 48 * page.sf
        color: styles.panelBackgroundAlt
        Button {
            objectName: "printSettingsApply"
            anchors { left: parent.left; verticalCenter: parent.verticalCenter; leftMargin: 8 * page.sf }
            text: qsTr("Apply")
            onClicked: {
                if (!page.printModel)
                    return
                for (var i = 0; i < columnBoxes.count; ++i)
                    page.printModel.setColumnInclude(i, columnBoxes.itemAt(i).checked)
                page.printModel.setIsOnlyNamed(onlyNamed.checked)
                page.printModel.prepareRouteToPrint()
                page.listModel.setWidgetMode(9)
            }
        }
        Button {
            objectName: "printSettingsBack"
            anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 8 * page.sf }
            text: qsTr("Back")
            onClicked: page.listModel.setWidgetMode(9)
        }
    }

    ShowInfoTarne {
        id: infoLine
        objectName: "printSettingsInfoLine"
        duration: 3000
        anchors { left: parent.left; right: parent.right; bottom: bottomBar.top; margins: 8 * page.sf }
        z: 10
    }
}
