import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The targets table of the lower panel: every AIS, ARPA and DSC target with its distance,
// bearing, CPA, TCPA, motion, position and source, sorted by a header click; a row click selects
// the target, its buttons centre the chart on it or open its detailed information. Refreshed
// when shown, by "Update" and at the chosen interval.
Rectangle {
    id: page

    readonly property var tableModel: typeof TargetsTableModel !== "undefined" ? TargetsTableModel : null
    readonly property var proxy: typeof TargetsTableProxyModel !== "undefined" ? TargetsTableProxyModel : null
    readonly property real sf: sdkView.sf
    readonly property real rowHeight: 30 * sf
    readonly property bool kmUnits: sdkView.ecsSettings !== null
                                    && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    // Seconds between automatic refreshes; 0 is "Manual".
    readonly property var intervals: [0, 1, 3, 5, 15, 30]
    readonly property var intervalTitles: [qsTr("Manual"), qsTr("1 sec"), qsTr("3 sec"), qsTr("5 sec"),
                                           qsTr("15 sec"), qsTr("30 sec")]
    property int elapsedSeconds: 0
    property var detailedInfo: []
    // Column titles, roles and shares of the width; columns 1 to 6 sort.
    readonly property var columns: [
        { title: qsTr("№"), role: "number", share: 0.09 },
        { title: qsTr("NAME"), role: "name", share: 0.13 },
        { title: qsTr("CALL SIGN"), role: "callSign", share: 0.08 },
        { title: qsTr("DIST"), role: "dist", share: 0.07 },
        { title: qsTr("BRG"), role: "brg", share: 0.06 },
        { title: qsTr("CPA"), role: "cpa", share: 0.06 },
        { title: qsTr("TCPA"), role: "tcpa", share: 0.08 },
        { title: qsTr("COG"), role: "cog", share: 0.06 },
        { title: qsTr("SOG"), role: "sog", share: 0.06 },
        { title: qsTr("HDG"), role: "hdg", share: 0.06 },
        { title: qsTr("LAT"), role: "lat", share: 0.09 },
        { title: qsTr("LON"), role: "lon", share: 0.09 },
        { title: qsTr("SOURCE"), role: "source", share: 0.07 }
    ]

    function columnWidth(index) {
        return Math.floor((list.width - actionsWidth) * columns[index].share)
    }
    readonly property real actionsWidth: 80 * sf

    function isNumber(value) {
        return value !== undefined && value !== null && !isNaN(value)
    }
    function angleText(value) {
        if (!isNumber(value))
            return qsTr("N/D")
        var text = Number(value).toFixed(1)
        while (text.indexOf(".") < 3)
            text = "0" + text
        return text + "°"
    }
    function distanceText(value) {
        if (!isNumber(value))
            return qsTr("N/D")
        return kmUnits ? (value * 1.852).toFixed(2) + " " + qsTr("km") : Number(value).toFixed(2) + " " + qsTr("NM")
    }
    function speedText(value) {
        if (!isNumber(value))
            return qsTr("N/D")
        return kmUnits ? (value * 1.852).toFixed(1) + " " + qsTr("km/h") : Number(value).toFixed(1) + " " + qsTr("kn")
    }
    function cellText(role, value) {
        switch (role) {
        case "dist": return distanceText(value)
        case "cpa": return Number(value) === -1 ? "---" : distanceText(value)
        case "brg":
        case "cog":
        case "hdg": return angleText(value)
        case "sog": return speedText(value)
        default: return value === undefined || value === null ? "" : String(value)
        }
    }
    function refresh() {
        elapsedSeconds = 0
        if (tableModel)
            tableModel.refresh()
    }

    color: styles.panelBackground
    clip: true
    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: refresh()

    Connections {
        target: page.tableModel
        ignoreUnknownSignals: true
        function onTargetDetailedInfoChanged(info) { page.detailedInfo = info }
    }
    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        onTriggered: {
            var limit = page.intervals[intervalBox.currentIndex]
            page.elapsedSeconds += 1
            if (limit > 0 && page.elapsedSeconds > limit)
                page.refresh()
        }
    }

    Rectangle {
        id: titleBar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 36 * sf
        color: styles.panelBackgroundAlt

        Text {
            anchors.left: parent.left
            anchors.leftMargin: 10 * sf
            anchors.verticalCenter: parent.verticalCenter
            text: page.tableModel && page.tableModel.mode === 1 ? qsTr("Detailed information") : qsTr("Targets table")
            color: styles.textColor
            font.pixelSize: styles.fontSizeLarge * sf
            font.bold: true
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 10 * sf
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8 * sf
            visible: !page.tableModel || page.tableModel.mode === 0

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Refresh:")
                color: styles.textColor
                font.pixelSize: styles.fontSizeNormal * sf
            }
            ComboBox {
                id: intervalBox
                objectName: "targetsRefreshInterval"
                width: 110 * sf
                height: 28 * sf
                model: page.intervalTitles
                currentIndex: 0
                onActivated: page.elapsedSeconds = 0
            }
            Button {
                objectName: "targetsUpdate"
                height: 28 * sf
                text: qsTr("Update")
                onClicked: page.refresh()
            }
        }
        Button {
            objectName: "targetsDetailsBack"
            anchors.right: parent.right
            anchors.rightMargin: 10 * sf
            anchors.verticalCenter: parent.verticalCenter
            height: 28 * sf
            visible: page.tableModel !== null && page.tableModel.mode === 1
            text: qsTr("Back")
            onClicked: page.tableModel.setMode(0)
        }
    }

    // The table.
    Item {
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: !page.tableModel || page.tableModel.mode === 0

        Row {
            id: header
            objectName: "targetsHeader"
            height: page.rowHeight
            Repeater {
                model: page.columns.length
                Rectangle {
                    width: page.columnWidth(index)
                    height: header.height
                    color: styles.panelBackgroundAlt
                    border.color: styles.lineColor
                    border.width: 1
                    readonly property bool sortable: index >= 1 && index <= 6
                    readonly property bool sorted: page.proxy !== null && page.proxy.sortColumn === index
                    Text {
                        anchors.fill: parent
                        anchors.leftMargin: 4 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: page.columns[index].title
                              + (parent.sorted ? (page.proxy.isSortAsc() ? " ▲" : " ▼") : "")
                        color: styles.textColor
                        font.bold: true
                        font.pixelSize: styles.fontSizeSmall * page.sf
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: parent.sortable && page.proxy !== null
                        onClicked: {
                            page.proxy.setSortColumn(index)
                            // The arrow reads the direction anew.
                            page.proxy.sortColumnChanged(page.proxy.sortColumn)
                        }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "targetsList"
            anchors.top: header.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            clip: true
            model: page.proxy
            currentIndex: page.tableModel ? page.tableModel.selectedRow : -1
            boundsBehavior: Flickable.StopAtBounds

            delegate: Rectangle {
                id: row
                width: list.width
                height: page.rowHeight
                readonly property var cells: [model.number, model.name, model.callSign, model.dist, model.brg,
                                              model.cpa, model.tcpa, model.cog, model.sog, model.hdg, model.lat,
                                              model.lon, model.source]
                color: ListView.isCurrentItem ? styles.buttonPressed
                                              : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)

                MouseArea {
                    anchors.fill: parent
                    onClicked: page.tableModel.selectTargetFromTable(index)
                }
                Row {
                    Repeater {
                        model: page.columns.length
                        Text {
                            width: page.columnWidth(index)
                            height: page.rowHeight
                            leftPadding: 4 * page.sf
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: page.cellText(page.columns[index].role, row.cells[index])
                            color: styles.textColor
                            font.pixelSize: styles.fontSizeSmall * page.sf
                        }
                    }
                    Row {
                        spacing: 4 * page.sf
                        Button {
                            width: 36 * page.sf
                            height: page.rowHeight - 4 * page.sf
                            anchors.verticalCenter: parent.verticalCenter
                            text: "i"
                            enabled: model.hasDetailedInfo === true
                            onClicked: page.tableModel.openTargetDetailedInfoPageByIndex(model.targetIndex)
                        }
                        Button {
                            width: 36 * page.sf
                            height: page.rowHeight - 4 * page.sf
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Go")
                            onClicked: page.tableModel.centerOnTarget(model.targetIndex)
                        }
                    }
                }
            }
        }
    }

    // The detailed information of one target: "name;value;unit kind" entries.
    ListView {
        id: details
        objectName: "targetDetails"
        anchors.top: titleBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * page.sf
        clip: true
        visible: page.tableModel !== null && page.tableModel.mode === 1
        model: {
            var rows = []
            for (var i = 0; i < page.detailedInfo.length; ++i) {
                var parts = String(page.detailedInfo[i]).split(";")
                if (parts.length === 3)
                    rows.push(parts)
            }
            return rows
        }
        delegate: Row {
            height: page.rowHeight
            Text {
                width: details.width * 0.5
                text: modelData[0]
                color: styles.textColor
                font.pixelSize: styles.fontSizeNormal * page.sf
            }
            Text {
                width: details.width * 0.5
                color: styles.textColor
                font.pixelSize: styles.fontSizeNormal * page.sf
                text: {
                    var value = modelData[1]
                    switch (modelData[2]) {
                    case "0": return page.angleText(Number(value))
                    case "1": return page.speedText(Number(value))
                    case "2": return value + " °/min"
                    case "3": return Number(value).toFixed(2) + " " + qsTr("m")
                    case "4": return page.distanceText(Number(value))
                    default: return value
                    }
                }
            }
        }
    }
}
