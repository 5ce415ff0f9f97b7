import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// A month calendar for picking one day, or a span of days when `range` is set: the first click
// picks the first day, the second the last (either order). It answers the text "dd.MM.yyyy", or
// "dd.MM.yyyy - dd.MM.yyyy" for a span. The owner shows it over its page and keeps the page
// from taking input while it is open. Its parts are named after its own objectName
// ("<name>.day_dd.MM.yyyy", "<name>.accept", ...).
Rectangle {
    id: picker

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    property bool range: false
    property string title: ""
    // The picked days, as dates at local midnight; null while not picked.
    property var first: null
    property var last: null
    // In a span, the next click picks the last day.
    property bool pickingLast: false
    // The month shown.
    property int shownYear: new Date().getFullYear()
    property int shownMonth: new Date().getMonth()
    readonly property bool picked: first !== null && (!range || (last !== null && !pickingLast))
    readonly property string pickedText: !picked ? ""
                                        : range ? format(first) + " - " + format(last) : format(first)

    signal accepted(string text)

    // Opens the calendar on the day or span the text gives; today when it gives none.
    function openFor(text) {
        var parts = range ? String(text).split(" - ") : [String(text)]
        var from = parse(parts[0])
        var to = range && parts.length === 2 ? parse(parts[1]) : from
        if (from === null || to === null || to < from) {
            from = today()
            to = from
        }
        first = from
        last = range ? to : null
        pickingLast = false
        shownYear = from.getFullYear()
        shownMonth = from.getMonth()
        visible = true
    }
    function close() { visible = false }

    function today() {
        var now = new Date()
        return new Date(now.getFullYear(), now.getMonth(), now.getDate())
    }
    function format(date) { return Qt.formatDate(date, "dd.MM.yyyy") }
    // A "dd.MM.yyyy" text as a date; null when it is no day (31.02 included).
    function parse(text) {
        var match = /^(\d\d)\.(\d\d)\.(\d\d\d\d)$/.exec(String(text).trim())
        if (!match)
            return null
        var day = parseInt(match[1], 10), month = parseInt(match[2], 10) - 1, year = parseInt(match[3], 10)
        var date = new Date(year, month, day)
        return date.getFullYear() === year && date.getMonth() === month && date.getDate() === day ? date : null
    }
    function showMonth(step) {
        var date = new Date(shownYear, shownMonth + step, 1)
        shownYear = date.getFullYear()
        shownMonth = date.getMonth()
    }
    // The day of the grid's cell: six weeks from the Monday on or before the month's first day.
    function cellDate(index) {
        var start = new Date(shownYear, shownMonth, 1)
        var offset = (start.getDay() + 6) % 7
        return new Date(shownYear, shownMonth, 1 - offset + index)
    }
    function pick(date) {
        if (!range) {
            first = date
            return
        }
        if (!pickingLast) {
            first = date
            last = date
            pickingLast = true
            return
        }
        if (date < first) {
            last = first
            first = date
        } else {
            last = date
        }
        pickingLast = false
    }
    function isPicked(date) {
        if (first === null)
            return false
        if (!range)
            return date.getTime() === first.getTime()
        return last !== null && date >= first && date <= last
    }

    visible: false
    anchors.centerIn: parent
    width: column.implicitWidth + 30 * sf
    height: column.implicitHeight + 30 * sf
    color: "#2b3947"
    border.color: "#8090a0"
    radius: 4
    z: 10

    // Clicks beside the days stay in the calendar.
    MouseArea { anchors.fill: parent }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 8 * picker.sf

        Label {
            visible: picker.title !== ""
            text: picker.title
            font.pixelSize: 15 * picker.sf
            color: "white"
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: picker.objectName + ".previousMonth"
                text: "<"
                implicitWidth: 40 * picker.sf
                onClicked: picker.showMonth(-1)
            }
            Label {
                objectName: picker.objectName + ".month"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Qt.locale().standaloneMonthName(picker.shownMonth) + " " + picker.shownYear
                font.pixelSize: 14 * picker.sf
                color: "white"
            }
            Button {
                objectName: picker.objectName + ".nextMonth"
                text: ">"
                implicitWidth: 40 * picker.sf
                onClicked: picker.showMonth(1)
            }
        }
        Grid {
            columns: 7
            spacing: 2 * picker.sf
            Repeater {
                // Monday first.
                model: 7
                delegate: Label {
                    width: 36 * picker.sf
                    horizontalAlignment: Text.AlignHCenter
                    text: Qt.locale().dayName((index + 1) % 7, Locale.ShortFormat)
                    font.pixelSize: 12 * picker.sf
                    color: "#9fb3c8"
                }
            }
            Repeater {
                model: 42
                delegate: Rectangle {
                    readonly property var date: picker.cellDate(index)
                    readonly property bool inMonth: date.getMonth() === picker.shownMonth
                    readonly property bool chosen: picker.isPicked(date)
                    objectName: inMonth ? picker.objectName + ".day_" + picker.format(date) : ""
                    width: 36 * picker.sf
                    height: 28 * picker.sf
                    radius: 3
                    color: chosen ? "#4f7fa8" : dayArea.containsMouse && inMonth ? "#3d5a74" : "transparent"
                    border.color: date.getTime() === picker.today().getTime() ? "#c8d4e0" : "transparent"
                    Label {
                        anchors.centerIn: parent
                        text: parent.date.getDate()
                        font.pixelSize: 13 * picker.sf
                        color: parent.inMonth ? "white" : "#5d6d7d"
                    }
                    MouseArea {
                        id: dayArea
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: parent.inMonth
                        onClicked: picker.pick(parent.date)
                    }
                }
            }
        }
        Label {
            objectName: picker.objectName + ".picked"
            text: picker.range && picker.pickingLast ? picker.format(picker.first) + " - ..." : picker.pickedText
            font.pixelSize: 13 * picker.sf
            color: "white"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 10 * picker.sf
            Button {
                objectName: picker.objectName + ".cancel"
                text: qsTr("Cancel")
                onClicked: picker.close()
            }
            Button {
                objectName: picker.objectName + ".accept"
                text: qsTr("OK")
                enabled: picker.picked
                onClicked: {
                    var text = picker.pickedText
                    picker.close()
                    picker.accepted(text)
                }
            }
        }
    }
}
