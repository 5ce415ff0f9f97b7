import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Controls 1.4 as QC1
import vlm.settings 1.3
import "qrc:/common/qml/LogbookWidget/Components"

// The event-marks page: the marks of the span, their names edited in the table, their
// descriptions and screenshots in the side panel, and the column settings.
Item {
    id: page

    readonly property var pageModel: typeof LogbookEventsModel !== "undefined" ? LogbookEventsModel : null
    readonly property var columns: pageModel ? pageModel.visibilityColumns : ({})
    readonly property bool kmh: sdkView.ecsSettings
                                && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 0
    readonly property bool marksShown: logbook.isQueryObjectsShowed
    readonly property string tableId: "LogbookEventsTable"

    function refresh(from, to, offset) {
        table.selection.clear()
        table.currentRow = -1
        if (pageModel)
            pageModel.refresh(from, to, offset)
    }
    function getDateFrom() { return pageModel ? Number(pageModel.getFrom()) : 0 }
    function getDateTo() { return pageModel ? Number(pageModel.getTo()) : 0 }
    function getOffset() { return pageModel ? pageModel.getOffset() : 0 }
    function showObjects() { pageModel.setObjectsVisibility(true) }
    function hideObjects() { pageModel.setObjectsVisibility(false) }
    function showSettings() { stack.currentIndex = 1 }
    function hideSettings() { stack.currentIndex = 0 }
    function shown(key) { return columns[key] === true }
    // Knots from the model; the shared conversion script's km/h factor.
    function speedText(value) {
        if (value === undefined || value === null || Number(value) === -1)
            return qsTr("N/D")
        return kmh ? (Number(value) * 1.852).toFixed(2) : Number(value).toFixed(2)
    }
    function rpmText(value) {
        return value === undefined || Number(value) === -1 ? qsTr("N/D") : String(value)
    }
    // A drag of a column border changes the width on every step: the widths are written once
    // the drag has rested.
    function storeWidths() {
        if (table.widthsRestored)
            widthsWriter.restart()
    }
    function writeWidths() {
        if (typeof TableViewManager === "undefined" || !TableViewManager || !table.widthsRestored)
            return
        var widths = []
        for (var i = 0; i < table.columnCount; ++i)
            widths.push(Math.round(table.getColumn(i).width))
        TableViewManager.setColumnsWidth(tableId, widths)
    }
    function restoreWidths() {
        if (typeof TableViewManager !== "undefined" && TableViewManager) {
            var widths = TableViewManager.getColumnsWidth(tableId)
            if (widths.length === table.columnCount) {
                for (var i = 0; i < widths.length; ++i) {
                    if (widths[i] >= 10)
                        table.getColumn(i).width = widths[i]
                }
            }
        }
        table.widthsRestored = true
    }

    Component.onCompleted: {
        logbook.titleText = qsTr("Event log")
        logbook.isTableWithSettings = true
        logbook.canShowObjects = true
        logbook.tableIsSplitOnPages = false
        logbook.offsetEnabled = false
        logbook.isUpdating = pageModel ? pageModel.isBusy() : false
        logbook.isQueryObjectsShowed = pageModel ? pageModel.isObjectsVisible() : false
        restoreWidths()
    }
    Component.onDestruction: {
        if (widthsWriter.running) {
            widthsWriter.stop()
            writeWidths()
        }
        logbook.offsetEnabled = true
    }

    Timer {
        id: widthsWriter
        interval: 300
        onTriggered: page.writeWidths()
    }

    Connections {
        target: page.pageModel
        function onBusyChanged(busy) {
            logbook.isUpdating = busy
            if (!busy)
                logbook.isQueryObjectsShowed = page.pageModel.isObjectsVisible()
        }
        function onSelectRow(row) { table.selectAndCentre(row) }
    }

    StackLayout {
        id: stack
        anchors.fill: parent

        RowLayout {
            spacing: 0
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                LogbookTable {
                    id: table
                    property bool widthsRestored: false
                    objectName: "LogbookEventsTable"
                    anchors.fill: parent
                    sectionRole: ""
                    model: page.pageModel
                    headerTooltips: ({ 2: sdkView.tooltipText("LAMBDA"), 5: sdkView.tooltipText("COG"),
                                       6: sdkView.tooltipText("SOG"), 7: sdkView.tooltipText("HDG"),
                                       10: sdkView.tooltipText("ROT"), 12: sdkView.tooltipText("HDOP") })

                    QC1.TableViewColumn {
                        title: "NAME"; role: "nameRole"; width: 110 * sdkView.sf
                        onWidthChanged: page.storeWidths()
                        delegate: TextInput {
                            id: nameInput
                            readonly property string modelText: styleData.value === undefined || styleData.value === null
                                                                ? "" : String(styleData.value)
                            text: modelText
                            verticalAlignment: Text.AlignVCenter
                            leftPadding: 3
                            font.pixelSize: 14 * sdkView.sf
                            color: styles.textColor
                            selectByMouse: true
                            onEditingFinished: {
                                if (!page.pageModel || text === modelText)
                                    return
                                if (page.pageModel.setMarkName(styleData.row, text))
                                    sidePanel.reread()
                                else
                                    text = Qt.binding(function() { return nameInput.modelText })
                            }
                        }
                    }
                    LogbookTableColumn { title: "DATE"; role: "dateTimeRole"; width: 160 * sdkView.sf; visible: page.shown("dateTime"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "\u03BB"; role: "timeZoneRole"; width: 100 * sdkView.sf; visible: page.shown("timeZone"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "LAT"; role: "latRole"; width: 100 * sdkView.sf; visible: page.shown("coords"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "LON"; role: "lonRole"; width: 100 * sdkView.sf; visible: page.shown("coords"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "COG"; role: "cogRole"; width: 100 * sdkView.sf; visible: page.shown("cog"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn {
                        title: page.kmh ? "SOG (km/h)" : "SOG (kn)"; role: "sogRole"; width: 100 * sdkView.sf
                        visible: page.shown("sog"); onWidthChanged: page.storeWidths()
                        delegate: Text { text: page.speedText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
                    }
                    LogbookTableColumn { title: "HDG"; role: "hdtRole"; width: 100 * sdkView.sf; visible: page.shown("hdt"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "Mark No"; role: "numberRole"; width: 100 * sdkView.sf; visible: page.shown("number"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "Pitch of VPP"; role: "wingRotRole"; width: 100 * sdkView.sf; visible: page.shown("wingRot"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "ROT"; role: "circulationRole"; width: 100 * sdkView.sf; visible: page.shown("circulation"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn {
                        title: "RPM"; role: "rotationRole"; width: 100 * sdkView.sf
                        visible: page.shown("rotation"); onWidthChanged: page.storeWidths()
                        delegate: Text { text: page.rpmText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
                    }
                    LogbookTableColumn { title: "HDOP"; role: "hdopRole"; width: 100 * sdkView.sf; visible: page.shown("hdop"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "DEPTH FROM TRANSDUCER"; role: "depthRole"; width: 100 * sdkView.sf; visible: page.shown("depth"); onWidthChanged: page.storeWidths() }
                    LogbookTableColumn { title: "Navigation mode"; role: "modeIndicatorRole"; width: 100 * sdkView.sf; visible: page.shown("modeIndicator"); onWidthChanged: page.storeWidths() }
                    QC1.TableViewColumn {
                        title: ""; width: 30 * sdkView.sf
                        onWidthChanged: page.storeWidths()
                        delegate: Button {
                            objectName: "EventCentreButton"
                            text: "\u2295"
                            enabled: page.marksShown
                            onClicked: {
                                table.selectAndCentre(styleData.row)
                                page.pageModel.centerByMark(styleData.row)
                            }
                        }
                    }
                    onCurrentRowChanged: sidePanel.reread()
                }

                // The screenshot of the current mark, over the table.
                Rectangle {
                    id: overlay
                    objectName: "EventScreenshotOverlay"
                    property string source: ""
                    anchors.fill: parent
                    visible: source.length > 0
                    color: styles.panelBackground
                    Image {
                        id: screenshot
                        objectName: "EventScreenshotImage"
                        anchors.fill: parent
                        anchors.margins: 8 * sdkView.sf
                        fillMode: Image.PreserveAspectFit
                        asynchronous: true
                        source: overlay.source
                    }
                    Text {
                        objectName: "EventScreenshotFailure"
                        anchors.centerIn: parent
                        visible: screenshot.status === Image.Error
                        text: qsTr("File loading failed:") + " " + overlay.source
                        color: styles.textColor
                        font.pixelSize: 14 * sdkView.sf
                    }
                    Button {
                        objectName: "EventScreenshotClose"
                        anchors { top: parent.top; right: parent.right; margins: 4 * sdkView.sf }
                        text: "\u2715"
                        onClicked: overlay.source = ""
                    }
                }
            }

            // The current mark's short name, description and screenshot.
            Rectangle {
                id: sidePanel
                objectName: "EventSidePanel"
                property int row: -1
                function reread() {
                    row = table.rowCount > 0 ? table.currentRow : -1
                    if (row < 0 || !page.pageModel)
                        return
                    shortName.text = page.pageModel.getMarkShortName(row)
                    description.text = page.pageModel.getMarkDescription(row)
                    screenshotButton.path = page.pageModel.getScreenshotPath(row)
                }
                Layout.preferredWidth: 200 * sdkView.sf
                Layout.fillHeight: true
                visible: row >= 0
                color: styles.panelBackgroundAlt
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 6 * sdkView.sf
                    Text { text: qsTr("Short name:"); color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
                    Text { id: shortName; objectName: "EventShortName"; color: styles.textColor; font.pixelSize: 14 * sdkView.sf; font.bold: true }
                    TextArea {
                        id: description
                        objectName: "EventDescription"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        placeholderText: qsTr("Add. info")
                        wrapMode: TextEdit.Wrap
                    }
                    RowLayout {
                        Button {
                            objectName: "EventSaveDescription"
                            text: qsTr("Save")
                            onClicked: page.pageModel.setMarkDescription(sidePanel.row, description.text)
                        }
                        Button {
                            id: screenshotButton
                            objectName: "EventScreenshotButton"
                            property string path: ""
                            text: qsTr("Screenshot")
                            visible: path.length > 0
                            onClicked: overlay.source = "file:" + path
                        }
                    }
                }
            }
        }

        // Column settings, the events layer and the screenshot choice.
        Flow {
            spacing: 8 * sdkView.sf
            padding: 8 * sdkView.sf
            flow: Flow.TopToBottom
            Repeater {
                model: [
                    ["Date/Time", "dateTime"], ["Time Zone", "timeZone"], ["Posotion", "coords"], ["COG", "cog"],
                    ["SOG", "sog"], ["HDG", "hdt"], ["Mark number", "number"], ["Pitch of VPP", "wingRot"],
                    ["ROT", "circulation"], ["RPM", "rotation"], ["HDOP", "hdop"],
                    ["Depth from transducer", "depth"], ["Navigational mode", "modeIndicator"]
                ]
                CheckBox {
                    width: 250 * sdkView.sf
                    height: 36 * sdkView.sf
                    text: qsTranslate("Event", modelData[0])
                    checked: page.shown(modelData[1])
                    onClicked: page.pageModel.setColumnVisibility(modelData[1], checked)
                }
            }
            CheckBox {
                id: showLayerBox
                objectName: "EventShowLayer"
                width: 250 * sdkView.sf
                height: 36 * sdkView.sf
                text: qsTr("Show events layer")
                checked: sdkView.chartSettings ? sdkView.chartSettings.getSetting(ChartSettings.EVENTS) === true : false
                onClicked: {
                    if (sdkView.chartSettings)
                        sdkView.chartSettings.setSetting(ChartSettings.EVENTS, checked, true)
                }
                Connections {
                    target: sdkView.chartSettings
                    ignoreUnknownSignals: true
                    function onSettingChanged(setting, value) {
                        if (setting === ChartSettings.EVENTS)
                            showLayerBox.checked = value === true
                    }
                }
            }
            CheckBox {
                objectName: "EventSaveScreenshot"
                width: 250 * sdkView.sf
                height: 36 * sdkView.sf
                text: qsTr("Save screenshot")
                checked: sdkView.ecsSettings ? sdkView.ecsSettings.getSetting(EcsSettings.EVENT_MARKS_SAVE_SCREENSHOT) === true : false
                onClicked: {
                    if (sdkView.ecsSettings)
                        sdkView.ecsSettings.setSetting(EcsSettings.EVENT_MARKS_SAVE_SCREENSHOT, checked, true)
                }
            }
        }
    }
}
