import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// One sensor of the list: its name, priority and port, the switch, its page and delete.
Rectangle {
    id: row

    property var listPage: null
    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property bool privileges: listPage !== null && listPage.privileges

    function edit() {
        if (model && privileges)
            model.editDevice(index)
    }

    // The last difference to the chosen source, which the list page keeps by sensor: the block
    // shows once one came.
    readonly property var discrepancyEntry: listPage !== null ? listPage.discrepancyOf(idRole, listPage.discrepancyRevision)
                                                              : undefined
    readonly property bool discrepancyShown: discrepancyEntry !== undefined
    readonly property var discrepancy: discrepancyShown ? discrepancyEntry.values : []
    readonly property bool cables: !sdkView.ecsSettings
                                   || Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_SMALL_DISTANCE)) === 0
    readonly property bool knots: !sdkView.ecsSettings
                                  || Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 1

    function latText(value) {
        return typeof helpMethods !== "undefined" ? helpMethods.latToString(value) : value.toFixed(5)
    }
    function lonText(value) {
        return typeof helpMethods !== "undefined" ? helpMethods.lonToString(value) : value.toFixed(5)
    }
    function distanceText(metres) {
        return cables ? (metres / 185.2).toFixed(2) + " " + qsTr("cbl") : metres.toFixed(0) + " " + qsTr("m")
    }
    function speedText(knotsValue) {
        return knots ? knotsValue.toFixed(2) + " " + qsTr("kn") : (knotsValue * 1.852).toFixed(1) + " " + qsTr("km/h")
    }

    objectName: "sensorRow_" + idRole
    height: (discrepancyShown ? 84 : 56) * sdkView.sf
    radius: 4 * sdkView.sf
    color: styles.buttonBackground
    border.color: styles.buttonBorder
    opacity: enabledRole ? 1.0 : 0.6

    MouseArea {
        anchors.fill: parent
        onDoubleClicked: row.edit()
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 10 * sdkView.sf
        anchors.right: buttons.left
        anchors.verticalCenter: parent.verticalCenter
        Text {
            objectName: "sensorName_" + idRole
            text: nameRole + "  (" + qsTr("priority") + " " + priorityRole + ")"
            color: styles.textColor
            font.pixelSize: 15 * sdkView.sf
            font.bold: true
        }
        Text {
            objectName: "sensorPort_" + idRole
            width: parent.width
            elide: Text.ElideRight
            text: infoRole
            color: styles.textColor
            font.pixelSize: 12 * sdkView.sf
        }
        Row {
            objectName: "sensorDiscrepancy_" + idRole
            visible: row.discrepancyShown
            spacing: 12 * sdkView.sf
            Text {
                objectName: "sensorDiscrepancyText_" + idRole
                anchors.verticalCenter: parent.verticalCenter
                color: styles.textColor
                font.pixelSize: 13 * sdkView.sf
                text: {
                    var d = row.discrepancy
                    if (typeRole === 0)
                        return qsTr("LAT:") + " " + (d.length === 4 ? row.latText(d[0]) : "") + "  "
                               + qsTr("LON:") + " " + (d.length === 4 ? row.lonText(d[1]) : "") + "  "
                               + qsTr("Bearing") + " " + (d.length === 4 ? d[2].toFixed(1) + "°" : "") + "  "
                               + qsTr("Distance") + " " + (d.length === 4 ? row.distanceText(d[3]) : "")
                    if (typeRole === 1)
                        return qsTr("Misclosure") + " " + (d.length === 1 ? d[0].toFixed(1) + "°" : "")
                    return qsTr("Misclosure") + " " + (d.length === 1 ? row.speedText(d[0]) : "")
                }
            }
            Button {
                objectName: "drMisclosureButton_" + idRole
                visible: typeRole === 0
                checkable: true
                checked: row.model !== null && row.model.showDiscrepancySensorId === idRole
                text: qsTr("DR misclosure")
                onClicked: {
                    if (row.model)
                        row.model.setShowDiscrepancySensorId(row.model.showDiscrepancySensorId === idRole ? "" : idRole)
                    checked = Qt.binding(function() { return row.model !== null && row.model.showDiscrepancySensorId === idRole })
                }
            }
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: 10 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8 * sdkView.sf

        Switch {
            objectName: "sensorSwitch_" + idRole
            enabled: row.privileges
            checked: enabledRole
            onClicked: {
                // The switch shows what the manager holds, whatever the click did to it.
                checked = Qt.binding(function() { return enabledRole })
                if (row.model)
                    row.model.switchSensor(index)
            }
        }
        Button {
            objectName: "sensorSettings_" + idRole
            enabled: row.privileges
            text: qsTr("Settings")
            onClicked: row.edit()
        }
        Button {
            objectName: "sensorDelete_" + idRole
            enabled: row.privileges
            text: qsTr("Delete")
            onClicked: if (row.listPage) row.listPage.askDelete(index, nameRole)
        }
    }
}
