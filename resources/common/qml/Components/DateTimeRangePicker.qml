import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// A modal picker of a time span: start and stop as local date "dd.MM.yyyy" and time "hh:mm".
// It answers the span in seconds since the epoch; a span that does not parse or ends before it
// starts cannot be accepted.
Popup {
    id: picker

    // Seconds since the epoch, read when the picker opens.
    property real start: 0
    property real stop: 0
    readonly property real pickedStart: parse(startDate.text, startTime.text)
    readonly property real pickedStop: parse(stopDate.text, stopTime.text)
    readonly property bool pickedValid: !isNaN(pickedStart) && !isNaN(pickedStop) && pickedStop >= pickedStart

    signal rangeAccepted(real start, real stop)

    function parse(dateText, timeText) {
        if (!/^\d\d\.\d\d\.\d\d\d\d$/.test(dateText) || !/^\d\d:\d\d$/.test(timeText))
            return NaN
        var d = dateText.split(".")
        var t = timeText.split(":")
        var day = parseInt(d[0], 10), month = parseInt(d[1], 10) - 1, year = parseInt(d[2], 10)
        var hours = parseInt(t[0], 10), minutes = parseInt(t[1], 10)
        var date = new Date(year, month, day, hours, minutes, 0, 0)
        // Date rolls 31.02 over into March; such a text is not a date.
        if (date.getFullYear() !== year || date.getMonth() !== month || date.getDate() !== day
                || date.getHours() !== hours || date.getMinutes() !== minutes)
            return NaN
        return Math.floor(date.getTime() / 1000)
    }

    objectName: "DateTimeRangePicker"
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: 12 * sdkView.sf
    background: Rectangle {
        color: styles.panelBackgroundAlt
        border.color: styles.lineColor
    }

    onAboutToShow: {
        var from = new Date(start * 1000)
        var to = new Date(stop * 1000)
        startDate.text = Qt.formatDateTime(from, "dd.MM.yyyy")
        startTime.text = Qt.formatDateTime(from, "hh:mm")
        stopDate.text = Qt.formatDateTime(to, "dd.MM.yyyy")
        stopTime.text = Qt.formatDateTime(to, "hh:mm")
    }

    contentItem: ColumnLayout {
        spacing: 8 * sdkView.sf
        GridLayout {
            columns: 3
            columnSpacing: 8 * sdkView.sf
            Text { text: qsTr("From"); color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            TextField {
                id: startDate
                objectName: "RangeStartDate"
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                inputMask: "99.99.9999"
                Layout.preferredWidth: 120 * sdkView.sf
            }
            TextField {
                id: startTime
                objectName: "RangeStartTime"
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                inputMask: "99:99"
                Layout.preferredWidth: 70 * sdkView.sf
            }
            Text { text: qsTr("To"); color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            TextField {
                id: stopDate
                objectName: "RangeStopDate"
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                inputMask: "99.99.9999"
                Layout.preferredWidth: 120 * sdkView.sf
            }
            TextField {
                id: stopTime
                objectName: "RangeStopTime"
                onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
                inputMask: "99:99"
                Layout.preferredWidth: 70 * sdkView.sf
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "RangeCancel"
                text: qsTr("Cancel")
                onClicked: picker.close()
            }
            Button {
                objectName: "RangeAccept"
                text: qsTr("OK")
                enabled: picker.pickedValid
                onClicked: {
                    picker.rangeAccepted(picker.pickedStart, picker.pickedStop)
                    picker.close()
                }
            }
        }
    }
}
