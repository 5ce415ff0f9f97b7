import QtQuick 2.15
import QtQuick.Controls 2.15

// The overview panel's "Route" page: the monitored route, the waypoint steered for (which the
// user may change), the current leg, the next one and the progress.
Item {
    id: page

    objectName: "voyageInfo"

    readonly property var voyageModel: typeof VoyageModel !== "undefined" ? VoyageModel : null
    readonly property var processor: typeof VoyageProcessor !== "undefined" ? VoyageProcessor : null
    readonly property real sf: sdkView.sf
    property string routeName: ""
    property int checkStatus: 0
    property var waypoints: []
    property real totalDistance: 0
    property int wpIndex: -2
    property int nextIndex: 0
    property real bearing: NaN
    property real toWol: NaN
    property int secsToWol: 0
    property string etaTime: ""
    property string etaDate: ""
    property real legBearing: NaN
    property real nextBearing: NaN
    property real nextDistance: NaN
    property real toEnd: NaN
    property int secsToEnd: 0

    function timeText(seconds) {
        var s = Math.max(0, Math.round(seconds))
        if (s <= 60)
            return s + qsTr("s")
        if (s <= 3600)
            return Math.floor(s / 60) + qsTr("m") + " " + (s % 60) + qsTr("s")
        if (s <= 86400)
            return Math.floor(s / 3600) + qsTr("h") + " " + Math.floor(s % 3600 / 60) + qsTr("m")
        return Math.floor(s / 86400) + qsTr("d") + " " + Math.floor(s % 86400 / 3600) + qsTr("h")
    }
    function distanceText(nm) {
        if (isNaN(nm))
            return qsTr("N/D")
        var kilometres = typeof helpMethods !== "undefined" && helpMethods.unitDistanceLabel !== "NM"
        if (!kilometres)
            return Number(nm).toFixed(1) + " " + qsTr("NM")
        var km = nm * 1.852
        return km >= 1 ? km.toFixed(1) + " " + qsTr("km") : Math.round(km * 1000) + " " + qsTr("m")
    }
    function degrees(value) {
        return isNaN(value) ? qsTr("N/D") : Number(value).toFixed(1) + "\u00B0"
    }
    function loadRoute() {
        if (!voyageModel)
            return
        routeName = voyageModel.voyageName()
        checkStatus = voyageModel.voyageCheckStatus()
        waypoints = voyageModel.getWpList()
        totalDistance = voyageModel.voyageDistance()
    }
    // An ended voyage leaves nothing of its state behind (its remaining distance would show as
    // a negative distance passed of no route).
    function clearRoute() {
        routeName = ""
        waypoints = []
        totalDistance = 0
        wpIndex = -2
        nextIndex = 0
        bearing = NaN
        toWol = NaN
        secsToWol = 0
        etaTime = ""
        etaDate = ""
        legBearing = NaN
        nextBearing = NaN
        nextDistance = NaN
        toEnd = NaN
        secsToEnd = 0
    }
    function refresh() {
        if (!voyageModel)
            return
        var index = voyageModel.wpIndex()
        nextIndex = voyageModel.nextWpIndex()
        bearing = voyageModel.bearingToNextWp()
        toWol = voyageModel.distanceToWOL()
        secsToWol = voyageModel.secsToNextPoint()
        etaTime = voyageModel.etaTime()
        etaDate = voyageModel.etaDate()
        if (index !== wpIndex) {
            wpIndex = index
            legBearing = voyageModel.currentLagDirection()
            nextBearing = voyageModel.nextLagDirection()
        }
        nextDistance = voyageModel.nextLegDistance()
        toEnd = voyageModel.distanceToEnd()
        secsToEnd = voyageModel.secsToEnd()
        if (selector.currentIndex !== nextIndex)
            selector.currentIndex = nextIndex
    }

    Component.onCompleted: {
        if (processor && processor.isVoyageActivated) {
            loadRoute()
            refresh()
        }
    }
    Connections {
        target: page.processor
        ignoreUnknownSignals: true
        function onIsVoyageActivatedChanged(active) {
            if (active)
                page.loadRoute()
            else
                page.clearRoute()
        }
    }
    Connections {
        target: page.voyageModel
        ignoreUnknownSignals: true
        function onVoyageParametersChanged() { page.refresh() }
        function onModelReset() { page.loadRoute() }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 4 * page.sf

        Row {
            spacing: 6 * page.sf
            Text {
                objectName: "voyageRouteName"
                // A long name ends in an ellipsis rather than under the panel's edge.
                width: Math.min(implicitWidth, page.width - 40 * page.sf)
                elide: Text.ElideRight
                text: page.routeName
                font.bold: true
                font.pixelSize: 14 * page.sf
                color: styles.textColor
            }
            Text {
                text: page.checkStatus === 1 ? "\u2713" : (page.checkStatus === 0 ? "\u2715" : "\u26A1")
                color: page.checkStatus >= 3 ? styles.alarmColor : styles.textColor
                font.pixelSize: 14 * page.sf
            }
        }
        // The selector under its label: the panel is narrow.
        Column {
            width: parent.width
            spacing: 2 * page.sf
            Text { text: qsTr("Waypoint"); color: styles.textColor; font.pixelSize: 12 * page.sf }
            ComboBox {
                id: selector
                objectName: "waypointSelector"
                width: parent.width
                model: page.waypoints
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Select destination waypoint")
                onActivated: function(index) { page.voyageModel.newWaypointSelected(index) }
            }
        }
        Text { objectName: "bearingToWp"; text: qsTr("Bearing to WP") + ": " + page.degrees(page.bearing); color: styles.textColor; font.pixelSize: 12 * page.sf }
        Text { text: qsTr("Dist to WOL") + ": " + page.distanceText(page.toWol); color: styles.textColor; font.pixelSize: 12 * page.sf }
        Text { text: qsTr("Time to WOL") + ": " + page.timeText(page.secsToWol); color: styles.textColor; font.pixelSize: 12 * page.sf }
        Text { text: qsTr("Leg bearing") + ": " + page.degrees(page.legBearing); color: styles.textColor; font.pixelSize: 12 * page.sf }
        Text {
            objectName: "voyageEta"
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("ETA") + ": " + page.etaTime + " " + page.etaDate + " " + Qt.formatDateTime(new Date(), "t")
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
        Rectangle { width: parent.width; height: 1; color: styles.lineColor }
        Text {
            readonly property bool last: page.nextIndex + 1 >= page.waypoints.length
            text: last ? qsTr("End of active route")
                       : qsTr("Next waypoint") + ": " + page.waypoints[page.nextIndex + 1]
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
        Row {
            spacing: 6 * page.sf
            Text { text: qsTr("Bearing") + ": " + page.degrees(page.nextBearing); color: styles.textColor; font.pixelSize: 12 * page.sf }
            Text {
                text: "\u2191"
                rotation: page.nextIndex === 0 || isNaN(page.nextBearing) || isNaN(page.legBearing) ? 0 : page.nextBearing - page.legBearing
                color: styles.textColor
                font.pixelSize: 12 * page.sf
            }
        }
        Text { text: qsTr("Dist.") + ": " + page.distanceText(page.nextDistance); color: styles.textColor; font.pixelSize: 12 * page.sf }
        Rectangle { width: parent.width; height: 1; color: styles.lineColor }
        Text {
            objectName: "voyagePassed"
            text: qsTr("Passed") + ": " + (isNaN(page.toEnd) ? qsTr("N/D") : page.distanceText(page.totalDistance - page.toEnd))
                  + " / " + page.distanceText(page.totalDistance)
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
        Text { text: qsTr("Rem. time") + ": " + page.timeText(page.secsToEnd); color: styles.textColor; font.pixelSize: 12 * page.sf }
    }
}
