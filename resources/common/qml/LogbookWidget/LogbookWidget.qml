import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"

// The logbook window: a page per record type over the chosen time span and interval.
Rectangle {
    id: logbook

    property string titleText: qsTr("Logbook")
    property bool isTableWithSettings: false
    property bool canShowObjects: false
    property bool tableIsSplitOnPages: false
    property bool isQueryObjectsShowed: false
    property bool isUpdating: false
    property bool offsetEnabled: true
    // The range, seconds since the epoch.
    property real rangeStart: 0
    property real rangeStop: 0
    readonly property var model: typeof LogbookModel !== "undefined" ? LogbookModel : null

    readonly property var pageEntries: [
        { text: qsTr("Track"), source: "qrc:/common/qml/LogbookWidget/Pages/StandartPosition.qml" },
        { text: qsTr("ENC"), source: "qrc:/common/qml/LogbookWidget/Pages/ENC.qml" },
        { text: qsTr("Alerts"), source: "qrc:/common/qml/LogbookWidget/Pages/Alerts.qml" },
        { text: qsTr("Settings"), source: "qrc:/common/qml/LogbookWidget/Pages/SettingsView.qml" },
        { text: qsTr("Events"), source: "qrc:/common/qml/LogbookWidget/Pages/Event.qml" },
        { text: qsTr("Manual observations"), source: "qrc:/common/qml/LogbookWidget/Pages/ObservationsTable.qml" },
        { text: qsTr("Sentences"), source: "qrc:/common/qml/LogbookWidget/Pages/Sentences.qml" }
    ]
    readonly property var intervals: [
        { text: qsTr("As is"), value: 0 }, { text: qsTr("1 h"), value: 3600 },
        { text: qsTr("30 min"), value: 1800 }, { text: qsTr("15 min"), value: 900 },
        { text: qsTr("10 min"), value: 600 }, { text: qsTr("1 min"), value: 60 },
        { text: qsTr("30 sec"), value: 30 }, { text: qsTr("10 sec"), value: 10 },
        { text: qsTr("5 sec"), value: 5 }
    ]

    function page() {
        return pageLoader.item
    }
    function hasPageFunction(name) {
        return page() && typeof page()[name] === "function"
    }
    function refreshTable() {
        if (hasPageFunction("refresh"))
            page().refresh(Math.floor(rangeStart), Math.floor(rangeStop), intervals[intervalSelector.currentIndex].value)
    }
    function intervalIndex(seconds) {
        for (var i = 0; i < intervals.length; ++i) {
            if (intervals[i].value === seconds)
                return i
        }
        return 0
    }
    function rangeText(seconds) {
        var d = new Date(seconds * 1000)
        return Qt.formatDateTime(d, "dd.MM.yyyy") + "\n" + Qt.formatDateTime(d, "hh:mm")
    }

    objectName: "LogbookWidget"
    state: "NORMAL"
    color: styles.panelBackground
    states: [
        State { name: "NORMAL" },
        State { name: "LOPS" },
        State { name: "TABLE_SETTINGS" },
        State { name: "EXPORT" }
    ]

    onVisibleChanged: {
        if (model)
            model.onWidgetVisibilityChanged(visible)
        if (visible)
            refreshTable()
    }
    Component.onCompleted: {
        if (model)
            model.onWidgetVisibilityChanged(visible)
    }
    Connections {
        target: logbook.model
        ignoreUnknownSignals: true
        function onIsBusyChanged() { logbook.isUpdating = logbook.model.isBusy }
    }

    // Top bar: the page selector, the share control that opens the export and the title.
    Rectangle {
        id: topBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40 * sdkView.sf
        color: styles.panelBackgroundAlt
        RowLayout {
            anchors.fill: parent
            anchors.margins: 4 * sdkView.sf
            ComboBox {
                id: pageSelector
                objectName: "LogbookPageSelector"
                Layout.preferredWidth: 200 * sdkView.sf
                enabled: !logbook.isUpdating && logbook.state !== "LOPS"
                model: logbook.pageEntries
                textRole: "text"
                onActivated: {
                    logbook.state = "NORMAL"
                    pageLoader.source = logbook.pageEntries[index].source
                }
            }
            Button {
                objectName: "LogbookShare"
                text: qsTr("Share")
                enabled: !logbook.isUpdating
                visible: logbook.state === "NORMAL" || logbook.state === "TABLE_SETTINGS"
                onClicked: {
                    if (logbook.state === "TABLE_SETTINGS" && logbook.hasPageFunction("hideSettings"))
                        logbook.page().hideSettings()
                    logbook.state = "EXPORT"
                    pageLoader.source = "qrc:/common/qml/LogbookWidget/Pages/Export.qml"
                }
            }
            Item { Layout.fillWidth: true }
        }
        Text {
            anchors.centerIn: parent
            text: logbook.titleText
            font.bold: true
            font.pixelSize: 16 * sdkView.sf
            color: styles.textColor
        }
    }

    Loader {
        id: pageLoader
        objectName: "LogbookPageLoader"
        anchors { left: parent.left; right: parent.right; top: topBar.bottom; bottom: bottomBar.top }
        enabled: !logbook.isUpdating
        source: logbook.pageEntries[0].source
        onLoaded: {
            if (logbook.hasPageFunction("getDateFrom")) {
                logbook.rangeStart = page().getDateFrom() / 1000
                logbook.rangeStop = page().getDateTo() / 1000
                intervalSelector.currentIndex = logbook.intervalIndex(page().getOffset() / 1000)
                if (!logbook.isQueryObjectsShowed)
                    logbook.refreshTable()
            } else if (logbook.state !== "EXPORT") {
                logbook.titleText = logbook.pageEntries[pageSelector.currentIndex].text
                logbook.isTableWithSettings = false
                logbook.canShowObjects = false
                logbook.tableIsSplitOnPages = false
                logbook.isUpdating = false
                logbook.isQueryObjectsShowed = false
            }
        }
    }

    DateTimeRangePicker {
        id: rangePicker
        onRangeAccepted: {
            logbook.rangeStart = start
            logbook.rangeStop = stop
            logbook.refreshTable()
        }
    }

    BusyIndicator {
        anchors.centerIn: pageLoader
        running: logbook.isUpdating
        visible: running
    }

    // Bottom bar.
    Rectangle {
        id: bottomBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 48 * sdkView.sf
        color: styles.panelBackgroundAlt
        RowLayout {
            anchors.fill: parent
            anchors.margins: 4 * sdkView.sf
            spacing: 6 * sdkView.sf
            Button {
                objectName: "LogbookUpdate"
                text: qsTr("Update")
                visible: logbook.state !== "LOPS" && logbook.state !== "EXPORT"
                enabled: !logbook.isUpdating
                onClicked: logbook.refreshTable()
            }
            Button {
                objectName: "LogbookBack"
                text: qsTr("Back")
                visible: logbook.state === "LOPS"
                onClicked: {
                    logbook.state = "NORMAL"
                    if (logbook.hasPageFunction("back"))
                        logbook.page().back()
                }
            }
            Button {
                objectName: "LogbookShowOnChart"
                visible: logbook.canShowObjects && logbook.state === "NORMAL"
                enabled: !logbook.isUpdating
                text: logbook.isQueryObjectsShowed ? qsTr("Hide") : qsTr("Show on ENC")
                onClicked: {
                    if (logbook.isQueryObjectsShowed)
                        logbook.page().hideObjects()
                    else
                        logbook.page().showObjects()
                }
            }
            Button {
                objectName: "LogbookCalculateDistance"
                text: qsTr("Calculate distance")
                visible: pageSelector.currentIndex === 0 && logbook.state === "NORMAL"
                enabled: !logbook.isUpdating
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Calculate selected track distance")
                onClicked: {
                    if (typeof LogbookTrackModel !== "undefined")
                        LogbookTrackModel.calculateTrackDistance()
                }
            }
            Loader {
                objectName: "LogbookPagesControl"
                active: logbook.tableIsSplitOnPages
                visible: active && logbook.state !== "TABLE_SETTINGS" && logbook.state !== "EXPORT"
                source: "qrc:/common/qml/LogbookWidget/Pages/PagesControl.qml"
            }
            Item { Layout.fillWidth: true }
            Button {
                objectName: "LogbookExport"
                text: qsTr("Export")
                visible: logbook.state === "EXPORT"
                enabled: !(logbook.model && logbook.model.isBusy)
                onClicked: {
                    if (logbook.hasPageFunction("processExport"))
                        logbook.page().processExport()
                }
            }
            Button {
                objectName: "LogbookSettingsButton"
                visible: logbook.isTableWithSettings || logbook.state === "EXPORT"
                text: logbook.state === "NORMAL" ? qsTr("Settings") : qsTr("Back to table")
                onClicked: {
                    if (logbook.state === "EXPORT") {
                        logbook.state = "NORMAL"
                        pageLoader.source = logbook.pageEntries[pageSelector.currentIndex].source
                    } else if (logbook.state === "NORMAL") {
                        logbook.state = "TABLE_SETTINGS"
                        logbook.page().showSettings()
                    } else {
                        logbook.state = "NORMAL"
                        logbook.page().hideSettings()
                    }
                }
            }
            Text {
                objectName: "LogbookRange"
                visible: logbook.state === "NORMAL"
                text: logbook.rangeText(logbook.rangeStart) + "\n" + logbook.rangeText(logbook.rangeStop)
                font.pixelSize: 11 * sdkView.sf
                color: styles.textColor
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        rangePicker.start = logbook.rangeStart
                        rangePicker.stop = logbook.rangeStop
                        rangePicker.open()
                    }
                }
            }
            ComboBox {
                id: intervalSelector
                objectName: "LogbookInterval"
                visible: logbook.offsetEnabled && logbook.state === "NORMAL"
                model: logbook.intervals
                textRole: "text"
                onActivated: logbook.refreshTable()
            }
        }
    }
}
