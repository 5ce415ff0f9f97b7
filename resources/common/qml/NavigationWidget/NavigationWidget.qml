import QtQuick 2.15
import vlm.settings 1.3
import vlm.navigationData 1.0

// The navigation data: one row per quantity with its sensor label, its value and the short
// info after it, each coloured by the model's verdicts; the RMS figure, the sensor-trouble
// button and window. The values are read from the own ship, the verdicts from the model.
// Options: the date and time above the rows, the chooser of the rows' order and visibility
// (kept in the settings for every copy), and the value before the label (reverse data).
Rectangle {
    id: panel

    property bool showDate: true
    property bool showDataChooser: true
    property bool reverseData: false

    readonly property var model: typeof NavigationWidgetModel !== "undefined" ? NavigationWidgetModel : null
    readonly property var ownShip: sdkView.ownShip
    // The echo sounder's depth in the reference chosen here or on the echogram.
    readonly property var echo: typeof EchoSounderDiagramModel !== "undefined" ? EchoSounderDiagramModel : null
    // The activated water-level post, where a water-level model is published.
    readonly property var waterposts: typeof WaterpostsModel !== "undefined" ? WaterpostsModel : null
    readonly property var depthReferences: [qsTr("Waterline"), qsTr("Transducer"), qsTr("Keel")]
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
    // Read from the model, so that a copy made later shows what the others show.
    readonly property int rmsState: model ? Number(model.skpState) : 0
    property bool hdopGood: model ? model.isHdopGood : true
    property var troubles: []
    property real tripDistance: -1
    property real totalDistance: -1
    readonly property var units: typeof helpMethods !== "undefined" ? helpMethods : null
    property string dateText: ""
    readonly property var wind: typeof windModel !== "undefined" ? windModel : null
    readonly property var windTypeTexts: [qsTr("True"), qsTr("True mag."), qsTr("Appar."), qsTr("Calc.")]

    implicitHeight: column.implicitHeight + 8 * sf
    color: styles.panelBackground
    clip: true

    function pageRow(role) {
        return modelRoles.indexOf(role)
    }
    // A verdict or value that has not changed lays nothing out again: the sensors repeat them
    // with every datum.
    function setRow(row, name, value) {
        if (row >= 0 && row < rowsModel.count && rowsModel.get(rowIndex[row])[name] !== value)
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
        positionDeltas = (isNaN(lat) || isNaN(lon)) ? "" : deltasText(ownShip.deltaLat(), ownShip.deltaLon())
        refreshDepth()
    }
    // The position source's corrections of latitude and longitude under the position, while
    // either is not zero.
    property string positionDeltas: ""
    function deltaText(value) {
        return (value >= 0 ? "+" : "") + Number(value).toFixed(3) + "°"
    }
    function deltasText(deltaLat, deltaLon) {
        if (isNaN(deltaLat) || isNaN(deltaLon) || (deltaLat === 0 && deltaLon === 0))
            return ""
        return deltaText(deltaLat) + " " + deltaText(deltaLon)
    }
    // Two decimals in metres or feet, as the depth unit is chosen.
    function refreshDepth() {
        var depth = echo ? Number(echo.currentDepth) : NaN
        var units = typeof helpMethods !== "undefined" ? helpMethods : null
        if (!isFinite(depth)) {
            setRow(4, "value", qsTr("N/D"))
            return
        }
        setRow(4, "value", units ? units.checkDepthRead(depth).toFixed(2) + " " + units.unitDepthLabel
                                 : depth.toFixed(2) + " " + qsTr("m"))
    }
    function refreshArea() {
        if (!model)
            return
        var mark = model.distanceMark()
        var area = model.areaName()
        setRow(7, "value", (mark.length ? mark : qsTr("N/D")) + "\n" + (area.length ? area : qsTr("N/D")))
    }
    // The shown wind: its direction, the speed in the wind unit and which wind it is.
    function refreshWind() {
        var info = wind ? wind.windInfo() : []
        if (info.length !== 5) {
            setRow(8, "value", qsTr("N/D"))
            return
        }
        var speed = units ? units.checkWindSpeedRead(info[0]) : Number(info[0])
        var type = Number(info[4])
        // Two lines, as the position's: the column is narrow.
        setRow(8, "value", Number(info[1]).toFixed(1) + "°" + " -<br><b>" + speed.toFixed(1) + "</b> "
                           + (units ? units.unitWindSpeedLabel : qsTr("kn")) + " "
                           + (type >= 0 && type < windTypeTexts.length ? windTypeTexts[type] : ""))
    }
    onVisibleChanged: if (visible) refreshWind()
    // In the user's distance unit, as the odometer page shows them.
    function showDistances(trip, total) {
        tripDistance = trip
        totalDistance = total
        if (trip < 0 || total < 0 || isNaN(trip) || isNaN(total)) {
            setRow(9, "value", qsTr("N/D"))
            return
        }
        var read = function(nm) { return units ? units.checkDistanceRead(nm) : nm }
        setRow(9, "value", read(trip).toFixed(1) + " / " + read(total).toFixed(1) + " "
                           + (units ? units.unitDistanceLabel : qsTr("NM")))
    }
    // Rows in the chooser's order with their visibility, as the setting keeps them.
    function saveOrder(rows, shown) {
        if (!model)
            return
        var list = []
        for (var i = 0; i < rows.length; ++i)
            list.push({ navigationRole: rows[i], index: i, isVisible: shown[rows[i]] === true })
        model.saveNavDataOrderAndVisible(list)
    }
    function moveRow(row, step) {
        var rows = order.slice()
        var at = rows.indexOf(row)
        var to = at + step
        if (at < 0 || to < 0 || to >= rows.length)
            return
        rows[at] = rows[to]
        rows[to] = row
        saveOrder(rows, visibleRows)
    }
    function toggleRow(row) {
        var shown = visibleRows.slice()
        shown[row] = !shown[row]
        saveOrder(order, shown)
    }
    function refreshDate() {
        var format = typeof CommonModel !== "undefined" && CommonModel ? CommonModel.getDateFormat() : "dd.MM.yyyy"
        dateText = Qt.formatDateTime(new Date(), format + " hh:mm:ss")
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

    // The own ship's position as it stands; no position without a valid one.
    function takePosition() {
        if (!ownShip)
            return
        var position = ownShip.position()
        var valid = position && position.isValid
        lat = valid ? position.latitude : NaN
        lon = valid ? position.longitude : NaN
    }
    Component.onCompleted: {
        rebuildRows()
        applyOrder()
        // A page made while the ship sails shows the position it has now, not only from the
        // next fix on.
        takePosition()
        refreshValues()
        refreshArea()
        refreshWind()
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
        function onAreaNameChanged() { panel.refreshArea() }
        function onDistanceMarkChanged() { panel.refreshArea() }
        function onOdometerDistanceChanged(trip, total) { panel.showDistances(trip, total) }
        function onSensorsStatusChanged() { panel.troubles = panel.model.sensorsStatusList() }
        function onOwnShipValuesChanged() { valuesRefresh.mark(valuesRefresh.ownShipValues) }
    }
    // The sensors may deliver far more often than anyone can read: the own ship's values, the
    // depth and the wind are laid out at most every 100 ms, always from the newest data.
    Timer {
        id: valuesRefresh
        interval: 100
        readonly property int ownShipValues: 1
        readonly property int depth: 2
        readonly property int wind: 4
        property int dirty: 0
        function mark(what) {
            dirty |= what
            if (!running)
                start()
        }
        onTriggered: {
            var what = dirty
            dirty = 0
            if (what & ownShipValues) {
                panel.takePosition()
                panel.refreshValues()
            } else if (what & depth) {
                panel.refreshDepth()
            }
            if (what & wind)
                panel.refreshWind()
        }
    }
    Connections {
        target: panel.wind
        ignoreUnknownSignals: true
        function onWindInfoChanged() { valuesRefresh.mark(valuesRefresh.wind) }
    }
    Connections {
        target: panel.echo
        ignoreUnknownSignals: true
        function onCurrentDepthChanged() { valuesRefresh.mark(valuesRefresh.depth) }
    }
    Connections {
        target: panel.units
        ignoreUnknownSignals: true
        function onUnitDepthChanged() { panel.refreshDepth() }
        function onUnitWindSpeedChanged() { panel.refreshWind() }
        function onUnitDistanceChanged() { panel.showDistances(panel.tripDistance, panel.totalDistance) }
    }
    Timer {
        interval: 1000
        repeat: true
        running: panel.showDate && panel.visible
        triggeredOnStart: true
        onTriggered: panel.refreshDate()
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

        Item {
            objectName: "navHeader"
            width: column.width
            height: visible ? 20 * panel.sf : 0
            visible: panel.showDate || panel.showDataChooser
            Text {
                objectName: "navDate"
                anchors.verticalCenter: parent.verticalCenter
                x: 2 * panel.sf
                visible: panel.showDate
                text: panel.dateText
                color: styles.textColor
                font.pixelSize: 12 * panel.sf
            }
            Rectangle {
                objectName: "navDataChooserButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: 26 * panel.sf
                height: 18 * panel.sf
                radius: 3 * panel.sf
                visible: panel.showDataChooser
                color: dataChooser.visible ? styles.buttonBorder : "transparent"
                border.color: styles.buttonBorder
                Text {
                    anchors.centerIn: parent
                    text: "☰"
                    color: styles.textColor
                    font.pixelSize: 12 * panel.sf
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: dataChooser.visible = !dataChooser.visible
                }
            }
        }

        Repeater {
            model: rowsModel
            delegate: Item {
                readonly property int row: model.row
                // The position row shows a normal value as a warning while the HDOP is poor.
                readonly property int shownValueState: (row === 5 && model.valueState === 0 && !panel.hdopGood)
                                                       ? 1 : model.valueState
                objectName: "navRow" + row
                width: column.width
                height: visible ? (row === 5 && panel.positionDeltas.length > 0 ? 56
                                   : row === 7 || row === 5 || (row === 4 && panel.echo !== null) ? 44 : 34) * panel.sf : 0
                visible: panel.visibleRows[row]

                Rectangle {
                    id: labelCell
                    x: panel.reverseData ? parent.width - width : 0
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
                    objectName: "valueCell"
                    anchors.left: panel.reverseData ? parent.left : labelCell.right
                    anchors.right: panel.reverseData ? labelCell.left : parent.right
                    height: labelCell.height
                    color: panel.stateColor(shownValueState)
                    Text {
                        id: valueText
                        objectName: "value"
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.verticalCenterOffset: row === 5 && panel.positionDeltas.length > 0 ? -6 * panel.sf : 0
                        x: 4 * panel.sf
                        text: model.value
                        color: styles.textColor
                        font.pixelSize: (row === 5 || row === 7 || row === 8 || row === 9 ? 12 : 16) * panel.sf
                    }
                    // The depth row's reference: a click steps waterline, transducer, keel.
                    Text {
                        id: depthReference
                        objectName: "depthReference"
                        visible: row === 4 && panel.echo !== null
                        anchors.right: parent.right
                        anchors.rightMargin: 3 * panel.sf
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 1 * panel.sf
                        readonly property int reference: panel.echo ? Number(panel.echo.depthType) : 0
                        text: visible ? panel.depthReferences[Math.max(0, Math.min(2, reference))] : ""
                        color: styles.textColor
                        font.pixelSize: 10 * panel.sf
                        font.underline: true
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.echo.depthType = (depthReference.reference + 1) % 3
                        }
                    }
                    Text {
                        objectName: "positionDeltas"
                        visible: row === 5 && text.length > 0
                        anchors.top: valueText.bottom
                        x: valueText.x
                        text: row === 5 ? panel.positionDeltas : ""
                        color: styles.textColor
                        font.pixelSize: 10 * panel.sf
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
        // The activated water-level post: its altitude (the decimals smaller), "/", the level it
        // measures above the altitude's datum, and its name below; "N/D" without one.
        Item {
            id: waterLevel
            objectName: "navWaterLevel"
            width: column.width
            height: 40 * panel.sf
            property bool noData: true
            property string altitudeWhole: ""
            property string altitudeDecimals: ""
            property string levelText: ""
            property string postName: ""
            readonly property string shownText: noData ? qsTr("N/D")
                                                       : altitudeWhole + altitudeDecimals + "/" + levelText + "\n" + postName
            function refresh() {
                var model = panel.waterposts
                var name = model ? String(model.activatedPostName) : ""
                var altitude = model ? Number(model.activatedPostAlt) : NaN
                noData = name.length === 0 || isNaN(altitude)
                if (noData)
                    return
                var fixed = altitude.toFixed(2)
                altitudeWhole = fixed.slice(0, fixed.length - 3)
                altitudeDecimals = fixed.slice(fixed.length - 3)
                var level = Number(model.activatedPostMarkLevel)
                levelText = isNaN(level) ? " - " : (altitude + level).toFixed(1)
                postName = name
            }
            Component.onCompleted: refresh()
            onVisibleChanged: if (visible) refresh()
            Connections {
                target: panel.waterposts
                ignoreUnknownSignals: true
                function onActivatedPostNameChanged() { waterLevel.refresh() }
                function onActivatedPostAltChanged() { waterLevel.refresh() }
                function onActivatedPostMarkLevelChanged() { waterLevel.refresh() }
            }
            Rectangle {
                id: waterLevelLabel
                x: panel.reverseData ? parent.width - width : 0
                width: Math.round(parent.width * 0.36)
                height: parent.height - 2 * panel.sf
                color: "transparent"
                Text {
                    y: 2 * panel.sf
                    x: 2 * panel.sf
                    width: parent.width - 4 * panel.sf
                    elide: Text.ElideRight
                    text: qsTr("WLPOST")
                    color: styles.textColor
                    font.pixelSize: 11 * panel.sf
                    font.bold: true
                }
            }
            Item {
                anchors.left: panel.reverseData ? parent.left : waterLevelLabel.right
                anchors.right: panel.reverseData ? waterLevelLabel.left : parent.right
                height: waterLevelLabel.height
                Text {
                    objectName: "waterLevelNoData"
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4 * panel.sf
                    visible: waterLevel.noData
                    text: qsTr("N/D")
                    color: styles.textColor
                    font.pixelSize: 16 * panel.sf
                }
                Row {
                    id: waterLevelValues
                    objectName: "waterLevelValues"
                    x: 4 * panel.sf
                    y: 2 * panel.sf
                    visible: !waterLevel.noData
                    Text {
                        text: waterLevel.altitudeWhole
                        color: styles.textColor
                        font.pixelSize: 16 * panel.sf
                    }
                    Text {
                        anchors.baseline: parent.children[0].baseline
                        text: waterLevel.altitudeDecimals
                        color: styles.textColor
                        font.pixelSize: 11 * panel.sf
                    }
                    Text {
                        anchors.baseline: parent.children[0].baseline
                        text: "/" + waterLevel.levelText
                        color: styles.textColor
                        font.pixelSize: 16 * panel.sf
                    }
                }
                Text {
                    objectName: "waterLevelPostName"
                    anchors.top: waterLevelValues.bottom
                    x: 4 * panel.sf
                    width: parent.width - 8 * panel.sf
                    elide: Text.ElideRight
                    visible: !waterLevel.noData
                    text: waterLevel.postName
                    color: styles.textColor
                    font.pixelSize: 10 * panel.sf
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

    // The rows in their order, each shown or hidden, moved up or down; every change is stored
    // at once and reaches every copy of the panel through the setting.
    Rectangle {
        id: dataChooser
        objectName: "navDataChooser"
        visible: false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 26 * panel.sf
        height: chooserColumn.implicitHeight + 8 * panel.sf
        color: styles.panelBackground
        border.color: styles.buttonBorder
        z: 2
        Column {
            id: chooserColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4 * panel.sf
            Repeater {
                model: panel.order
                delegate: Item {
                    id: chooserRow
                    readonly property int row: modelData
                    objectName: "chooserRow" + row
                    width: chooserColumn.width
                    height: 24 * panel.sf
                    Rectangle {
                        objectName: "chooserVisible"
                        width: 16 * panel.sf
                        height: 16 * panel.sf
                        anchors.verticalCenter: parent.verticalCenter
                        border.color: styles.buttonBorder
                        color: "transparent"
                        Text {
                            anchors.centerIn: parent
                            visible: panel.visibleRows[row] === true
                            text: "✓"
                            color: styles.textColor
                            font.pixelSize: 12 * panel.sf
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: panel.toggleRow(row)
                        }
                    }
                    Text {
                        x: 22 * panel.sf
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.labels[row]
                        color: styles.textColor
                        font.pixelSize: 12 * panel.sf
                    }
                    Row {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4 * panel.sf
                        Repeater {
                            model: [{ name: "chooserUp", text: "▲", step: -1 }, { name: "chooserDown", text: "▼", step: 1 }]
                            delegate: Rectangle {
                                objectName: modelData.name
                                width: 20 * panel.sf
                                height: 18 * panel.sf
                                border.color: styles.buttonBorder
                                color: "transparent"
                                Text {
                                    anchors.centerIn: parent
                                    text: modelData.text
                                    color: styles.textColor
                                    font.pixelSize: 10 * panel.sf
                                }
                                MouseArea {
                                    anchors.fill: parent
                                    onClicked: panel.moveRow(chooserRow.row, modelData.step)
                                }
                            }
                        }
                    }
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
