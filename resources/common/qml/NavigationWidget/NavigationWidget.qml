import QtQuick 2.15
import vlm.settings 1.3
import vlm.navigationData 1.0

// The navigation data: one row per quantity with its sensor label, its value and the short
// info after it, each coloured by the model's verdicts; the RMS figure, the sensor-trouble
// button and window. The values are read from the own ship, the verdicts from the model.
Rectangle {
    id: panel

    property bool showDate: true
    property bool showDataChooser: true
    property bool reverseData: false

    readonly property var model: typeof NavigationWidgetModel !== "undefined" ? NavigationWidgetModel : null
    readonly property var ownShip: sdkView.ownShip
    readonly property real sf: sdkView.sf
    // The page's rows (0 COG ... 9 DISTANCE) and the model's row of each; -1: none.
    readonly property var modelRoles: [NavigationData.COG_ROLE, NavigationData.HDG_ROLE, NavigationData.SOG_ROLE,
                                       NavigationData.STW_ROLE, NavigationData.DPT_ROLE, NavigationData.POS_ROLE,
                                       NavigationData.ROT_ROLE, NavigationData.RIV_ROLE, NavigationData.WIND_ROLE, -1]
    readonly property var labels: [qsTr("COG"), qsTr("HDG"), qsTr("SOG"), qsTr("STW"), qsTr("DPT"), qsTr("POS"),
                                   qsTr("ROT"), qsTr("WATER AREA"), qsTr("WIND"), qsTr("DISTANCE")]
    // One element per shown row, in panel order, with its value, info and the two states; a
    // verdict changes only its own row's roles, so the other rows re-evaluate nothing.
    ListModel { id: rowsModel }
    // Page row -> index in rowsModel.
    property var rowIndex: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
    property var order: [0, 1, 2, 3, 4, 5, 6, 7, 8, 9]
    property var visibleRows: [true, true, true, true, true, true, true, true, true, true]
    property int rmsState: 0
    property bool hdopGood: model ? model.isHdopGood : true
    property var troubles: []

    implicitHeight: column.implicitHeight + 8 * sf
    color: styles.panelBackground
    clip: true

    function pageRow(role) {
        return modelRoles.indexOf(role)
    }
    function setRow(row, name, value) {
        if (row >= 0 && row < rowsModel.count)
            rowsModel.setProperty(rowIndex[row], name, value)
    }
    function rowValue(row, name) {
        return row >= 0 && row < rowsModel.count ? rowsModel.get(rowIndex[row])[name] : undefined
    }
    function stateColor(state) {
        return state === 2 ? styles.alarmBlinkColor : (state === 1 ? styles.warningBlinkColor : "transparent")
    }
    function number(value, decimals, unit) {
        if (value === undefined || isNaN(value))
            return qsTr("N/D")
        return Number(value).toFixed(decimals) + (unit === undefined ? "" : unit)
    }
    // The last fix, as the own ship reports it.
    property real lat: NaN
    property real lon: NaN
    function latText(value) {
        var a = Math.abs(value)
        var d = Math.floor(a)
        return d + "°" + ((a - d) * 60).toFixed(3) + "'" + (value < 0 ? "S" : "N")
    }
    function lonText(value) {
        var a = Math.abs(value)
        var d = Math.floor(a)
        return ("00" + d).slice(-3) + "°" + ((a - d) * 60).toFixed(3) + "'" + (value < 0 ? "W" : "E")
    }
    function refreshValues() {
        if (!ownShip)
            return
        var hdg = ownShip.hdg()
        setRow(0, "value", number(ownShip.cog(), 1, "°"))
        setRow(1, "value", hdg > 360 ? qsTr("N/D") : number(hdg, 1, "°"))
        setRow(2, "value", number(ownShip.sog(), 1, " " + qsTr("kn")))
        setRow(3, "value", number(ownShip.stw(), 1, " " + qsTr("kn")))
        setRow(6, "value", number(ownShip.rot(), 1, "°/" + qsTr("min")))
        setRow(5, "value", (isNaN(lat) || isNaN(lon)) ? qsTr("N/D") : latText(lat) + "\n" + lonText(lon))
    }
    function refreshArea() {
        if (!model)
            return
        var mark = model.distanceMark()
        var area = model.areaName()
        setRow(7, "value", (mark.length ? mark : qsTr("N/D")) + "\n" + (area.length ? area : qsTr("N/D")))
    }
    function showDistances(trip, total) {
        setRow(9, "value", (trip < 0 || total < 0) ? qsTr("N/D")
                                                   : trip.toFixed(1) + " / " + total.toFixed(1) + " " + qsTr("NM"))
    }
    function applyOrder() {
        var list = sdkView.ecsValue(EcsSettings.NAV_WIDGET_DATA_ORDER_AND_VISIBLE)
        if (!list || list.length === undefined)
            return
        var rows = []
        var shown = [true, true, true, true, true, true, true, true, true, true]
        var sorted = list.slice().sort(function(a, b) { return a.index - b.index })
        for (var i = 0; i < sorted.length; ++i) {
            var row = Number(sorted[i].navigationRole)
            if (row >= 0 && row < 10 && rows.indexOf(row) < 0) {
                rows.push(row)
                shown[row] = sorted[i].isVisible !== false
            }
        }
        for (var r = 0; r < 10; ++r)
            if (rows.indexOf(r) < 0)
                rows.push(r)
        order = rows
        visibleRows = shown
        rebuildRows()
    }
    // Rows made again in the new order, keeping what each row shows.
    function rebuildRows() {
        var kept = []
        for (var r = 0; r < 10; ++r)
            kept.push(rowsModel.count === 10 ? rowsModel.get(rowIndex[r]) : null)
        var saved = []
        for (r = 0; r < 10; ++r)
            saved.push(kept[r] ? { row: r, valueState: kept[r].valueState, sensorState: kept[r].sensorState,
                                   sensorName: kept[r].sensorName, info: kept[r].info, value: kept[r].value }
                               : { row: r, valueState: 0, sensorState: 0, sensorName: "", info: "",
                                   value: qsTr("N/D") })
        rowsModel.clear()
        var index = rowIndex.slice()
        for (var i = 0; i < order.length; ++i) {
            rowsModel.append(saved[order[i]])
            index[order[i]] = i
        }
        rowIndex = index
    }

    Component.onCompleted: {
        rebuildRows()
        applyOrder()
        // A page made while the ship sails shows the position it has now, not only from the
        // next fix on.
        if (ownShip) {
            var position = ownShip.position()
            if (position && position.isValid) {
                lat = position.latitude
                lon = position.longitude
            }
        }
        refreshValues()
        refreshArea()
        if (model) {
            showDistances(model.getTripDistance(), model.getTotalDistance())
            for (var i = 0; i < 10; ++i)
                if (modelRoles[i] >= 0)
                    setRow(i, "sensorName", model.getActiveSensorName(modelRoles[i]))
            troubles = model.sensorsStatusList()
        }
    }

    Connections {
        target: panel.model
        ignoreUnknownSignals: true
        function onDataTypeDataChanged(role, status, info) {
            var row = panel.pageRow(role)
            if (row < 0)
                return
            panel.setRow(row, "valueState", status)
            if (info !== "999")
                panel.setRow(row, "info", info)
        }
        function onDataTypeSensorChanged(role, status, name) {
            var row = panel.pageRow(role)
            if (row < 0)
                return
            panel.setRow(row, "sensorState", status)
            panel.setRow(row, "sensorName", name)
        }
        function onSkpStateChanged(state) { panel.rmsState = state }
        function onAreaNameChanged() { panel.refreshArea() }
        function onDistanceMarkChanged() { panel.refreshArea() }
        function onOdometerDistanceChanged(trip, total) { panel.showDistances(trip, total) }
        function onSensorsStatusChanged() { panel.troubles = panel.model.sensorsStatusList() }
    }
    Connections {
        target: panel.ownShip
        ignoreUnknownSignals: true
        function onPositionChanged(lat, lon) {
            panel.lat = lat
            panel.lon = lon
            panel.refreshValues()
        }
        function onCogChanged() { panel.refreshValues() }
        function onHdgChanged() { panel.refreshValues() }
        function onSogChanged() { panel.refreshValues() }
        function onStwChanged() { panel.refreshValues() }
        function onRotChanged() { panel.refreshValues() }
    }
    Connections {
        target: sdkView.ecsSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting) {
            if (setting === EcsSettings.NAV_WIDGET_DATA_ORDER_AND_VISIBLE)
                panel.applyOrder()
        }
    }

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4 * panel.sf

        Repeater {
            model: rowsModel
            delegate: Item {
                readonly property int row: model.row
                // The position row shows a normal value as a warning while the HDOP is poor.
                readonly property int shownValueState: (row === 5 && model.valueState === 0 && !panel.hdopGood)
                                                       ? 1 : model.valueState
                objectName: "navRow" + row
                width: column.width
                height: visible ? (row === 7 || row === 5 ? 44 : 34) * panel.sf : 0
                visible: panel.visibleRows[row]

                Rectangle {
                    id: labelCell
                    width: Math.round(parent.width * 0.36)
                    height: parent.height - 2 * panel.sf
                    color: panel.stateColor(model.sensorState)
                    Text {
                        y: 2 * panel.sf
                        x: 2 * panel.sf
                        width: parent.width - 4 * panel.sf
                        elide: Text.ElideRight
                        text: panel.labels[row]
                        color: styles.textColor
                        font.pixelSize: 11 * panel.sf
                        font.bold: true
                    }
                    Text {
                        objectName: "sensorLabel"
                        anchors.bottom: parent.bottom
                        x: 2 * panel.sf
                        width: parent.width - 4 * panel.sf
                        elide: Text.ElideRight
                        visible: text.length > 0
                        text: model.sensorName
                        color: styles.textColor
                        font.pixelSize: 10 * panel.sf
                    }
                }
                Rectangle {
                    anchors.left: labelCell.right
                    anchors.right: parent.right
                    height: labelCell.height
                    color: panel.stateColor(shownValueState)
                    Text {
                        id: valueText
                        objectName: "value"
                        anchors.verticalCenter: parent.verticalCenter
                        x: 4 * panel.sf
                        text: model.value
                        color: styles.textColor
                        font.pixelSize: (row === 5 || row === 7 || row === 9 ? 12 : 16) * panel.sf
                    }
                    Text {
                        objectName: "info"
                        anchors.left: valueText.right
                        anchors.leftMargin: 3 * panel.sf
                        anchors.right: parent.right
                        elide: Text.ElideRight
                        anchors.baseline: valueText.baseline
                        text: model.info
                        color: styles.textColor
                        font.pixelSize: 10 * panel.sf
                    }
                }
            }
        }
        Item {
            width: column.width
            height: 26 * panel.sf
            Text {
                objectName: "rms"
                anchors.verticalCenter: parent.verticalCenter
                x: 2 * panel.sf
                textFormat: Text.RichText
                readonly property bool fromSensor: Settings && Settings.Vessel
                                                   ? Settings.Vessel.getSetting(VesselSettings.RMS_FROM_SENSOR) === true : true
                text: "RMS<sub>" + (fromSensor ? "AUTO" : "MAN") + "</sub> "
                      + (panel.ownShip ? panel.number(panel.ownShip.rms(), 1, " " + qsTr("m")) : qsTr("N/D"))
                color: panel.rmsState === 0 ? styles.textColor : styles.warningColor
                font.pixelSize: 13 * panel.sf
            }
            Rectangle {
                id: troubleButton
                objectName: "sensorTroubleButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 24 * panel.sf
                height: 24 * panel.sf
                radius: 3 * panel.sf
                visible: panel.troubles.length > 0
                color: styles.alarmBlinkColor
                Text {
                    anchors.centerIn: parent
                    text: "!"
                    font.bold: true
                    color: "white"
                    font.pixelSize: 16 * panel.sf
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: troubleWindow.visible = !troubleWindow.visible
                }
            }
        }
    }

    Rectangle {
        id: troubleWindow
        objectName: "sensorTroubleWindow"
        visible: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Math.min(parent.height, troubleList.contentHeight + 34 * panel.sf)
        color: styles.panelBackground
        border.color: styles.buttonBorder
        onVisibleChanged: if (visible && panel.troubles.length === 0) visible = false
        ListView {
            id: troubleList
            anchors.fill: parent
            anchors.margins: 2 * panel.sf
            anchors.topMargin: 30 * panel.sf
            clip: true
            model: panel.troubles
            delegate: Rectangle {
                width: troubleList.width
                height: line.implicitHeight + 6 * panel.sf
                color: index % 2 ? styles.panelBackgroundAlt : styles.panelBackground
                Text {
                    id: line
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4 * panel.sf
                    width: parent.width - 8 * panel.sf
                    wrapMode: Text.Wrap
                    text: modelData
                    color: styles.textColor
                    font.pixelSize: 12 * panel.sf
                }
            }
        }
        Text {
            objectName: "sensorTroubleClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6 * panel.sf
            text: "✕"
            color: styles.textColor
            font.pixelSize: 16 * panel.sf
            MouseArea {
                anchors.fill: parent
                onClicked: troubleWindow.visible = false
            }
        }
    }
    // A list emptied while the window is open closes it.
    onTroublesChanged: if (troubles.length === 0) troubleWindow.visible = false
}
