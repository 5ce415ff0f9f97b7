import QtQuick 2.15
import QtQuick.Controls 2.15
import ApplicationType 1.0
import "qrc:/common/qml/Components/Dialogs"

// The sensors of the sensor manager in sections by type: add, switch on and off, delete and
// open a sensor's page. Changes need service privileges.
Item {
    id: page

    objectName: "devicesList"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property var gui: typeof Gui !== "undefined" ? Gui : null
    readonly property var menu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    readonly property var pageStyles: styles
    readonly property bool privileges: gui !== null && gui.isAdminPrivilegesEnabled === true
    property var offered: []
    // The last difference of each sensor to the chosen source, by id, kept here so that a row
    // scrolled out of the view and back still shows it.
    property var discrepancies: ({})
    property int discrepancyRevision: 0

    function discrepancyOf(id, revision) {
        return discrepancies[id]
    }
    // The block of a row takes a list of the length it expects; another keeps what it showed.
    function takeDiscrepancy(id, value) {
        if (!model)
            return
        for (var r = 0; r < model.rowCount(); ++r) {
            var index = model.index(r, 0)
            if (model.data(index, 262) !== id)
                continue
            var type = model.data(index, 257)
            var expected = type === 0 ? 4 : (type === 1 || type === 6 ? 1 : -1)
            if (expected < 0)
                return
            var entry = discrepancies[id] !== undefined ? discrepancies[id] : { "values": [] }
            if (value.length === expected)
                entry = { "values": value }
            discrepancies[id] = entry
            discrepancyRevision += 1
            return
        }
    }

    function reloadOffered() {
        offered = model ? model.getAvailableDevices() : []
    }
    function add(index) {
        if (!model || index < 0 || index >= offered.length)
            return
        if (!model.canAddSpecificDevice(index)) {
            if (menu)
                menu.showInfo(qsTr("Only one sensor of this type is allowed, witch type is ") + "\"" + offered[index] + "\".")
            return
        }
        model.addDevice(index)
    }
    function askDelete(row, name) {
        deleteDialog.row = row
        deleteDialog.title = qsTr("Delete sensor ") + name + "?"
        deleteDialog.open()
    }

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onSensorDiscrepancyChanged(id, value) { page.takeDiscrepancy(id, value) }
    }

    Component.onCompleted: {
        if (model)
            model.readSensors()
        reloadOffered()
    }

    ListView {
        id: list
        objectName: "devicesListView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 10 * sdkView.sf
        clip: true
        spacing: 4 * sdkView.sf
        model: page.model
        section.property: "typeRole"
        section.criteria: ViewSection.FullString
        section.delegate: Text {
            objectName: "sensorSection_" + section
            width: list.width
            height: 30 * sdkView.sf
            verticalAlignment: Text.AlignBottom
            text: page.model ? page.model.getSensorTypeText(Number(section)) : ""
            color: styles.textColor
            font.pixelSize: 16 * sdkView.sf
            font.bold: true
        }
        delegate: DeviceDelegate {
            width: list.width
            listPage: page
        }
    }

    Row {
        id: bottomBar
        objectName: "devicesListBottomBar"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        spacing: 10 * sdkView.sf

        Button {
            objectName: "servicePrivilegesButton"
            text: page.privileges ? qsTr("Cancel privileges") : qsTr("Service privileges")
            onClicked: {
                if (!page.gui)
                    return
                if (page.privileges)
                    page.gui.setIsAdminPrivilegesEnabled(false)
                else
                    page.gui.openWidget("adminPassDialog")
            }
        }
        ComboBox {
            id: addBox
            objectName: "addSensorBox"
            width: 220 * sdkView.sf
            enabled: page.privileges && !deleteDialog.visible
            model: page.offered
            displayText: qsTr("Add sensor")
            currentIndex: -1
            onPressedChanged: if (pressed) page.reloadOffered()
            onActivated: function(index) {
                page.add(index)
                currentIndex = -1
            }
        }
    }

    SimpleDialog {
        id: deleteDialog
        objectName: "deleteSensorDialog"
        property int row: -1
        sf: sdkView.sf
        styles: page.pageStyles
        applyText: qsTr("Delete")
        onApplied: {
            if (page.model)
                page.model.deleteSensor(row)
            close()
        }
        onCancelled: close()
    }
}
