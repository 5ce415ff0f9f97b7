import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import HelpMethods 1.0

// The distances run: trip and total from the navigation-data panel's model, the threshold
// below which a move is not counted, and the two resets (the total only with service
// privileges).
Item {
    id: page

    objectName: "odometerPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property var nav: typeof NavigationWidgetModel !== "undefined" ? NavigationWidgetModel : null
    readonly property var ownShip: typeof OwnShip !== "undefined" ? OwnShip : null
    readonly property bool servicePrivileges: (typeof Gui !== "undefined" && Gui) ? Gui.isAdminPrivilegesEnabled === true
                                                                                   : false
    property real trip: -1
    property real total: -1

    HelpMethods {
        id: units
        // A unit changed while the page is open re-shows the threshold in the new unit.
        onUnitDistanceChanged: page.refreshThreshold()
    }

    function distanceText(nm) {
        return nm < 0 || isNaN(nm) ? qsTr("N/D")
                                   : units.checkDistanceRead(nm).toFixed(1) + " " + units.unitDistanceLabel
    }
    function refreshThreshold() {
        var nm = ecs ? Number(ecs.getSetting(EcsSettings.ODOMETER_TRASHHOLD)) : 0.05
        thresholdBox.value = Math.round(units.checkDistanceRead(nm) * 100)
    }
    function refresh() {
        if (nav) {
            trip = nav.getTripDistance()
            total = nav.getTotalDistance()
        }
        refreshThreshold()
    }

    Component.onCompleted: refresh()

    Connections {
        target: page.nav
        ignoreUnknownSignals: true
        function onOdometerDistanceChanged(tripDistance, totalDistance) {
            page.trip = tripDistance
            page.total = totalDistance
        }
    }

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        spacing: 12 * page.sf

        Row {
            spacing: 12 * page.sf
            Text { width: 160 * page.sf; text: qsTr("Trip distance"); font.pixelSize: 15 * page.sf }
            Text {
                objectName: "odometerTrip"
                text: page.distanceText(page.trip)
                font.pixelSize: 15 * page.sf
            }
        }
        Row {
            spacing: 12 * page.sf
            Text { width: 160 * page.sf; text: qsTr("Total distance"); font.pixelSize: 15 * page.sf }
            Text {
                objectName: "odometerTotal"
                text: page.distanceText(page.total)
                font.pixelSize: 15 * page.sf
            }
        }
        Row {
            spacing: 12 * page.sf
            Text {
                width: 160 * page.sf
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Threshold") + ", " + units.unitDistanceLabel
                font.pixelSize: 15 * page.sf
            }
            // Hundredths of the shown distance unit: 0.00 to 999, step 0.1; stored in nautical miles.
            SpinBox {
                id: thresholdBox
                objectName: "odometerThreshold"
                from: 0
                to: 99900
                stepSize: 10
                editable: true
                enabled: page.ecs !== null
                textFromValue: function(value) { return (value / 100).toFixed(2) }
                valueFromText: function(text) { return Math.round(Number(text) * 100) }
                onValueModified: page.ecs.setSetting(EcsSettings.ODOMETER_TRASHHOLD, units.checkDistanceWrite(value / 100), true)
            }
        }
        Row {
            spacing: 16 * page.sf
            Button {
                objectName: "odometerResetTrip"
                text: qsTr("Reset Trip")
                onClicked: confirm.ask(qsTr("Reset trip distance?"), function() { page.ownShip.resetTripDistance() })
            }
            Button {
                objectName: "odometerResetTotal"
                text: qsTr("Reset Total")
                enabled: page.servicePrivileges
                onClicked: confirm.ask(qsTr("Reset total distance?"), function() { page.ownShip.resetTotalDistance() })
            }
        }
    }

    Dialog {
        id: confirm
        property var action: null
        function ask(question, then) {
            title = question
            action = then
            open()
        }
        objectName: "odometerConfirm"
        anchors.centerIn: parent
        modal: true
        footer: DialogButtonBox {
            Button { text: qsTr("Reset"); DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole }
            Button { text: qsTr("Cancel"); DialogButtonBox.buttonRole: DialogButtonBox.RejectRole }
        }
        onAccepted: if (action && page.ownShip) action()
    }
}
