import QtQuick 2.15
import QtQuick.Controls 2.15

// The "ARPA" page of the overview panel: the values of the selected radar-tracked target,
// refreshed once a second while an ARPA target is selected.
Rectangle {
    id: page
    objectName: "radarTargetWidget"

    readonly property string title: qsTr("ARPA")
    readonly property var model: typeof RadarTargetModel !== "undefined" ? RadarTargetModel : null
    readonly property var targets: typeof Targets !== "undefined" ? Targets : null
    readonly property var tableModel: typeof TargetsTableModel !== "undefined" ? TargetsTableModel : null
    // True while the selected target is an ARPA target (type 1).
    property bool arpaSelected: targets !== null && typeof targets.isTargetSelected === "function"
                                && targets.isTargetSelected() === 1
    property var values: ({})

    function has(key) { return values[key] !== undefined && values[key] !== null && values[key] !== "" }
    function number(key) { return has(key) ? Number(values[key]) : NaN }
    function distanceText(key) {
        var value = number(key)
        if (!isFinite(value))
            return qsTr("N/D")
        return helpMethods.checkDistanceRead(value).toFixed(2) + " " + helpMethods.unitDistanceLabel
    }
    function angleText(key) {
        var value = number(key)
        if (!isFinite(value))
            return qsTr("N/D")
        var text = value.toFixed(1)
        if (value < 10)
            text = "00" + text
        else if (value < 100)
            text = "0" + text
        return text + "°"
    }
    function speedText(key) {
        var value = number(key)
        if (!isFinite(value))
            return qsTr("N/D")
        return helpMethods.checkVesselSpeedRead(value).toFixed(1) + " " + helpMethods.unitVesselSpeedLabel
    }
    function statusText() {
        var status = number("Status")
        return status === 1 ? qsTr("Lost") : status === 2 ? qsTr("Query") : status === 3 ? qsTr("Tracking") : qsTr("N/D")
    }
    function refresh() {
        values = model ? model.getSelectedTargetData() : ({})
    }
    function showTable() {
        sdkView.showBasementWidget("TargetsTableWidget", true)
    }

    color: styles.panelBackground
    clip: true

    Timer {
        id: refreshTimer
        objectName: "radarTargetTimer"
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: page.arpaSelected
        onTriggered: page.refresh()
    }
    Connections {
        target: page.targets
        ignoreUnknownSignals: true
        function onTargetSelected(type, foid) { page.arpaSelected = type === 1 }
    }

    Column {
        id: fields
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        spacing: 2 * sdkView.sf
        visible: page.arpaSelected

        Repeater {
            model: [
                { name: "number", label: qsTr("Number:") + (page.values.isRef === true ? qsTr("; (R):") + " " + page.values.refValue : ""),
                  value: page.has("number") ? String(page.values.number) : qsTr("No data") },
                { name: "name", label: qsTr("Name:"), value: page.has("name") ? String(page.values.name) : qsTr("No data") },
                { name: "cpa", label: qsTr("CPA"), tip: "CPA", value: page.distanceText("cpa") },
                { name: "tcpa", label: qsTr("TCPA"), tip: "TCPA", value: page.has("tcpa") ? String(page.values.tcpa) : qsTr("N/D") },
                { name: "cog", label: qsTr("COG"), tip: "COG", value: page.angleText("cog") },
                { name: "sog", label: qsTr("SOG"), tip: "SOG", value: page.speedText("sog") },
                { name: "brgTrue", label: qsTr("BRG(T)"), tip: "BRG", value: page.angleText("brgTrue") },
                { name: "brgRel", label: qsTr("BRG(R)"), tip: "BRG", value: page.angleText("brgRel") },
                { name: "dist", label: qsTr("DIST"), tip: "DIST", value: page.distanceText("dist") },
                { name: "lat", label: qsTr("LAT"), value: page.has("lat") ? helpMethods.latToString(page.values.lat) : qsTr("N/D") },
                { name: "lon", label: qsTr("LON"), value: page.has("lon") ? helpMethods.lonToString(page.values.lon) : qsTr("N/D") },
                { name: "source", label: qsTr("Source:"), value: qsTr("RADAR") },
                { name: "status", label: qsTr("Status:"), value: page.statusText() }
            ]
            delegate: Item {
                width: fields.width
                height: 20 * sdkView.sf
                Text {
                    id: fieldLabel
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: styles.textDisabled
                    font.pixelSize: 13 * sdkView.sf
                    MouseArea {
                        id: tipArea
                        anchors.fill: parent
                        hoverEnabled: true
                    }
                }
                Text {
                    objectName: "radarTarget_" + modelData.name
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.value
                    color: styles.textColor
                    font.pixelSize: 13 * sdkView.sf
                }
                Rectangle {
                    visible: tipArea.containsMouse && tipText.text.length > 0
                    x: fieldLabel.width + 4 * sdkView.sf
                    width: tipText.implicitWidth + 8 * sdkView.sf
                    height: tipText.implicitHeight + 4 * sdkView.sf
                    color: styles.panelBackgroundAlt
                    border.color: styles.buttonBorder
                    z: 10
                    Text {
                        id: tipText
                        anchors.centerIn: parent
                        text: modelData.tip ? sdkView.tooltipText(modelData.tip) : ""
                        color: styles.textColor
                        font.pixelSize: 12 * sdkView.sf
                    }
                }
            }
        }
        Row {
            spacing: 6 * sdkView.sf
            Rectangle {
                objectName: "radarTargetTableButton"
                width: 80 * sdkView.sf
                height: 24 * sdkView.sf
                color: styles.buttonBackground
                border.color: styles.buttonBorder
                Text {
                    anchors.centerIn: parent
                    text: qsTr("Targets")
                    color: styles.textColor
                    font.pixelSize: 12 * sdkView.sf
                }
                MouseArea {
                    id: tableArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        page.showTable()
                        if (page.tableModel)
                            page.tableModel.setMode(0)
                    }
                }
                ToolTip.visible: tableArea.containsMouse && ToolTip.text.length > 0
                ToolTip.text: sdkView.tooltipText("TARGETS_TABLE")
            }
            Rectangle {
                objectName: "radarTargetInfoButton"
                width: 80 * sdkView.sf
                height: 24 * sdkView.sf
                color: styles.buttonBackground
                border.color: styles.buttonBorder
                Text {
                    anchors.centerIn: parent
                    text: qsTr("More")
                    color: styles.textColor
                    font.pixelSize: 12 * sdkView.sf
                }
                MouseArea {
                    id: infoArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: {
                        page.showTable()
                        if (page.model)
                            page.model.openTargetDetailedInfoPage()
                    }
                }
                ToolTip.visible: infoArea.containsMouse && ToolTip.text.length > 0
                ToolTip.text: sdkView.tooltipText("ADD_INFO")
            }
        }
    }

    Text {
        objectName: "radarTargetNone"
        anchors.centerIn: parent
        visible: !page.arpaSelected
        text: qsTr("No target selected")
        color: styles.textDisabled
        font.pixelSize: 14 * sdkView.sf
    }
}
