import QtQuick 2.15
import QtQuick.Controls 2.15

// The voyage strip along the bottom of the main window: the route as a line with the part
// already sailed dashed, the waypoints as dots with their card, the ship where it is along the
// route, and on a click the table of the legs. The wheel or a pinch zooms the line.
Rectangle {
    id: strip

    objectName: "voyageStrip"

    readonly property var voyageModel: typeof VoyageModel !== "undefined" ? VoyageModel : null
    readonly property real sf: sdkView.sf
    property real totalDistance: 0
    property real distanceToEnd: NaN
    property bool expanded: false
    property int cardRow: -1
    property real zoom: 1
    // The expanded table's row titles stand to the left of the line, which moves over for them.
    readonly property var legRowTitles: [qsTr("NAME"), "DPT", "SPD", "Course", qsTr("ETA"), qsTr("STAY"), qsTr("ETD"),
                                         qsTr("DIST")]
    readonly property real titleWidth: expanded ? 64 * sf : 0
    readonly property real legRowHeight: 19 * sf
    readonly property real dotSize: 12 * sf
    readonly property real lineWidth: Math.max(1, (width - titleWidth - 40 * sf) * zoom)

    function refreshDistance() {
        totalDistance = voyageModel ? voyageModel.voyageDistance() : 0
    }
    function refreshPosition() {
        var remaining = voyageModel ? voyageModel.distanceToEnd() : NaN
        distanceToEnd = (isNaN(remaining) || remaining > totalDistance) ? NaN : remaining
    }
    function xOf(distance) {
        return totalDistance > 0 ? lineWidth * distance / totalDistance : 0
    }
    function setZoom(value) {
        zoom = Math.max(1, Math.min(20, Math.round(value * 2) / 2))
    }
    function stayText(seconds) {
        if (seconds === undefined || Number(seconds) < 0)
            return qsTr("N/D")
        var s = Number(seconds)
        var d = Math.floor(s / 86400), h = Math.floor(s % 86400 / 3600), m = Math.floor(s % 3600 / 60)
        function two(v) { return (v < 10 ? "0" : "") + v }
        return two(d) + qsTr("d") + " " + two(h) + qsTr("h") + " " + two(m) + qsTr("m")
    }
    function cell(row, role) {
        if (!voyageModel || row < 0)
            return undefined
        return voyageModel.data(voyageModel.index(row, 0), role)
    }

    implicitHeight: (expanded ? 250 : 90) * sf
    color: styles.panelBackground
    border.color: styles.lineColor

    Component.onCompleted: { refreshDistance(); refreshPosition() }
    onVisibleChanged: if (visible) { refreshDistance(); refreshPosition() }

    Connections {
        target: strip.voyageModel
        ignoreUnknownSignals: true
        function onVoyageParametersChanged() { strip.refreshPosition() }
        function onModelReset() {
            strip.refreshDistance()
            strip.refreshPosition()
            if (strip.cardRow >= 0)
                card.refresh()
        }
    }

    Column {
        objectName: "legTableTitles"
        visible: strip.expanded
        x: 4 * strip.sf
        y: 70 * strip.sf
        width: strip.titleWidth - 4 * strip.sf
        spacing: 1
        Repeater {
            model: strip.legRowTitles
            Text {
                objectName: "legTableTitle_" + index
                height: strip.legRowHeight
                verticalAlignment: Text.AlignVCenter
                text: modelData
                font.pixelSize: 11 * strip.sf
                font.bold: true
                color: styles.textColor
            }
        }
    }

    Flickable {
        id: view
        objectName: "voyageLineView"
        anchors.fill: parent
        anchors.leftMargin: strip.titleWidth
        contentWidth: strip.lineWidth + 40 * strip.sf
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // The names of the end points need room beside the line.
        Item {
        x: 20 * strip.sf
        width: strip.lineWidth
        height: view.height

        // The route line: sailed part dashed, the rest solid.
        Item {
            id: line
            objectName: "voyageLine"
            y: 30 * strip.sf
            width: strip.lineWidth
            height: 4 * strip.sf
            readonly property real shipX: isNaN(strip.distanceToEnd) ? -1
                                              : strip.xOf(strip.totalDistance - strip.distanceToEnd)
            readonly property int dashCount: shipX > 0 ? Math.ceil(shipX / (10 * strip.sf)) : 0
            Repeater {
                model: line.dashCount
                Rectangle {
                    x: index * 10 * strip.sf
                    // Only the last dash follows the ship: a poll re-evaluates one binding,
                    // not one per dash of the sailed part.
                    width: index < line.dashCount - 1 ? 6 * strip.sf : Math.min(6 * strip.sf, line.shipX - x)
                    height: line.height
                    color: styles.textDisabled
                }
            }
            Rectangle {
                x: Math.max(0, line.shipX)
                width: line.width - x
                height: line.height
                color: styles.highlight
            }
            MouseArea {
                anchors.fill: parent
                anchors.margins: -8 * strip.sf
                onClicked: strip.expanded = !strip.expanded
            }
            // The ship, where it is along the route.
            Text {
                objectName: "voyageShip"
                visible: line.shipX >= 0
                x: line.shipX - width / 2
                y: -height - 2 * strip.sf
                text: "\u25B2"
                rotation: 90
                color: styles.alarmColor
                font.pixelSize: 16 * strip.sf
            }
        }

        // The waypoints are drawn into layers as wide as the view and shown from them: a poll
        // moves only the ship and the sailed part of the line, so the frame does not draw every
        // dot and name of a long route again. Scrolling, zooming or a chosen waypoint draws the
        // layers anew. The names' layer has the strip's colour behind them, so that they keep
        // the antialiasing of text drawn straight onto the strip.
        Item {
            id: waypointLayer
            // The band of the dots only, with room to spare for their antialiased edge.
            readonly property real dotsTop: line.y + line.height / 2 - strip.dotSize / 2 - 2
            x: view.contentX - 20 * strip.sf
            y: dotsTop
            width: view.width
            height: strip.dotSize + 4
            layer.enabled: true
            Item {
                x: -waypointLayer.x
                y: -waypointLayer.dotsTop
                width: strip.lineWidth
                height: view.height
                Repeater {
                    model: strip.voyageModel
                    Rectangle {
                        objectName: "waypointDot_" + index
                        x: strip.xOf(model.StartDistanceRole) - width / 2
                        y: line.y + line.height / 2 - height / 2
                        width: strip.dotSize
                        height: width
                        radius: width / 2
                        color: index === strip.cardRow ? styles.highlight : styles.buttonBackground
                        border.color: styles.iconColor
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6 * strip.sf
                            onClicked: {
                                strip.cardRow = strip.cardRow === index ? -1 : index
                                if (strip.cardRow >= 0)
                                    card.refresh()
                            }
                        }
                    }
                }
            }
        }
        Item {
            id: nameLayer
            readonly property real namesTop: line.y + line.height / 2 + strip.dotSize / 2
            x: waypointLayer.x
            y: namesTop
            width: view.width
            height: 24 * strip.sf
            layer.enabled: true
            Rectangle {
                // The strip's border stays uncovered where the view reaches it.
                x: strip.titleWidth > 0 ? 0 : strip.border.width
                width: parent.width - x - strip.border.width
                height: parent.height
                color: strip.color
            }
            Item {
                x: -waypointLayer.x
                y: -nameLayer.namesTop
                width: strip.lineWidth
                height: view.height
                Repeater {
                    model: strip.voyageModel
                    Text {
                        x: strip.xOf(model.StartDistanceRole) - width / 2
                        y: nameLayer.namesTop + 2 * strip.sf
                        text: model.NameRole ? model.NameRole : "WP " + (index + 1)
                        font.pixelSize: 11 * strip.sf
                        color: styles.textColor
                    }
                }
            }
        }

        // The expanded table: one column per leg.
        Item {
            objectName: "voyageLegTable"
            visible: strip.expanded
            y: 70 * strip.sf
            width: strip.lineWidth
            height: 170 * strip.sf
            // Made only while the table is open: every poll restates the arrival times of
            // every leg, which a closed table would lay out for nothing.
            Repeater {
                model: strip.expanded ? strip.voyageModel : null
                Column {
                    objectName: "legColumn_" + index
                    visible: model.DistanceRole !== undefined
                    x: strip.xOf(model.StartDistanceRole)
                    width: model.DistanceRole !== undefined ? strip.xOf(model.DistanceRole) : 0
                    spacing: 1
                    clip: true
                    Text {
                        height: strip.legRowHeight; verticalAlignment: Text.AlignVCenter
                        text: model.NameRole ? model.NameRole : qsTr("WP") + (index + 1)
                        font.pixelSize: 11 * strip.sf; color: styles.textColor
                    }
                    Item {
                        width: parent.width; height: strip.legRowHeight
                        Rectangle {
                            // The role is read first, so that the bar follows the depths when they land.
                            width: {
                                var depth = Number(model.DepthRole)
                                var full = strip.voyageModel ? strip.voyageModel.maxDepth() : 0
                                return full > 0 ? parent.width * depth / full : 0
                            }
                            anchors.bottom: parent.bottom
                            height: 4 * strip.sf; color: styles.highlight
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Number(model.DepthRole).toFixed(1); font.pixelSize: 11 * strip.sf; color: styles.textColor
                        }
                    }
                    Item {
                        width: parent.width; height: strip.legRowHeight
                        Rectangle {
                            objectName: "speedBar_" + index
                            width: {
                                var speed = Number(model.SpeedRole)
                                var full = strip.voyageModel ? strip.voyageModel.maxSpeed() : 0
                                return full > 0 ? parent.width * speed / full : 0
                            }
                            anchors.bottom: parent.bottom
                            height: 4 * strip.sf; color: styles.warningColor
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: Number(model.SpeedRole).toFixed(1); font.pixelSize: 11 * strip.sf; color: styles.textColor
                        }
                    }
                    Row {
                        height: strip.legRowHeight
                        spacing: 4 * strip.sf
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: model.CourseRole !== undefined ? Number(model.CourseRole).toFixed(1) + "\u00B0" : ""
                            font.pixelSize: 11 * strip.sf; color: styles.textColor
                        }
                        Text {
                            objectName: "legCourseArrow_" + index
                            anchors.verticalCenter: parent.verticalCenter
                            text: "\u2191"
                            rotation: model.DiffCourseRole !== undefined ? Number(model.DiffCourseRole) : 0
                            font.pixelSize: 11 * strip.sf; color: styles.textColor
                        }
                    }
                    Text {
                        height: strip.legRowHeight; verticalAlignment: Text.AlignVCenter
                        text: model.EtaRole; font.pixelSize: 11 * strip.sf; color: styles.textColor
                    }
                    Text {
                        height: strip.legRowHeight; verticalAlignment: Text.AlignVCenter
                        text: strip.stayText(model.StayTimeRole); font.pixelSize: 11 * strip.sf; color: styles.textColor
                    }
                    Text {
                        height: strip.legRowHeight; verticalAlignment: Text.AlignVCenter
                        text: model.EtdRole; font.pixelSize: 11 * strip.sf; color: styles.textColor
                    }
                    Text {
                        height: strip.legRowHeight; verticalAlignment: Text.AlignVCenter
                        text: model.DistanceRole !== undefined
                              ? Number(typeof helpMethods !== "undefined" ? helpMethods.checkDistanceRead(model.DistanceRole) : model.DistanceRole).toFixed(2)
                                + " " + (typeof helpMethods !== "undefined" ? helpMethods.unitDistanceLabel : "NM") : ""
                        font.pixelSize: 11 * strip.sf
                        color: styles.textColor
                    }
                }
            }
        }
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function(wheel) { strip.setZoom(strip.zoom + (wheel.angleDelta.y > 0 ? 0.5 : -0.5)) }
    }
    PinchArea {
        anchors.fill: parent
        property real startZoom: 1
        onPinchStarted: startZoom = strip.zoom
        onPinchUpdated: function(pinch) { strip.setZoom(startZoom * pinch.scale) }
    }

    // The card of a waypoint, closed by a click on it or on its dot.
    Rectangle {
        id: card
        objectName: "waypointCard"
        property var values: ({})
        function refresh() {
            var r = strip.cardRow
            values = {
                speed: strip.cell(r, 259), depth: strip.cell(r, 260), distance: strip.cell(r, 258),
                name: strip.cell(r, 262), course: strip.cell(r, 261), diff: strip.cell(r, 266),
                eta: strip.cell(r, 264), etd: strip.cell(r, 263), stay: strip.cell(r, 265)
            }
        }
        visible: strip.cardRow >= 0
        // Over the chart, above the strip.
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.margins: 4 * strip.sf
        width: 220 * strip.sf
        height: cardColumn.height + 8 * strip.sf
        color: styles.buttonBackground
        border.color: styles.buttonBorder
        radius: 4 * strip.sf
        z: 5
        MouseArea { anchors.fill: parent; onClicked: strip.cardRow = -1 }
        Column {
            id: cardColumn
            x: 6 * strip.sf
            y: 4 * strip.sf
            Text {
                font.bold: true
                text: card.values.name ? card.values.name : "WP " + (strip.cardRow + 1)
                color: styles.textColor
                font.pixelSize: 12 * strip.sf
            }
            Text { text: "SPD " + (card.values.speed !== undefined ? Number(card.values.speed).toFixed(1) : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
            Text { text: "DPT " + (card.values.depth !== undefined ? Number(card.values.depth).toFixed(1) : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
            Text { text: "DIST " + (card.values.distance !== undefined ? Number(card.values.distance).toFixed(2) : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
            Row {
                Text { text: "Course " + (card.values.course !== undefined ? Number(card.values.course).toFixed(1) + "\u00B0 " : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
                Text { text: "\u2191"; rotation: card.values.diff !== undefined ? Number(card.values.diff) : 0; color: styles.textColor; font.pixelSize: 12 * strip.sf }
            }
            Text { text: "ETA " + (card.values.eta !== undefined ? card.values.eta : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
            Text { text: "ETD " + (card.values.etd !== undefined ? card.values.etd : ""); color: styles.textColor; font.pixelSize: 12 * strip.sf }
            Text { text: "ST " + strip.stayText(card.values.stay); color: styles.textColor; font.pixelSize: 12 * strip.sf }
        }
    }
}
