import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The S-57 periodic date forms: a full date (CCYYMMDD), a day of every year (--MMDD) or a month
// of every year (--MM). Its parts are named after its own objectName ("<name>.day", ...).
Popup {
    id: picker

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    // 0 full date, 1 definite day of the year, 2 definite month of the year
    property int form: 0
    readonly property string mask: {
        var mm = two(monthBox.value), dd = two(dayBox.value)
        return form === 0 ? String(yearBox.value) + mm + dd : form === 1 ? "--" + mm + dd : "--" + mm
    }

    signal applied(string mask)

    function two(n) { return n < 10 ? "0" + n : String(n) }
    function daysIn(month, year) { return new Date(year, month, 0).getDate() }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 16 * sf
    onAboutToShow: {
        form = 0
        yearBox.value = 1970
        monthBox.value = 1
        dayBox.value = 1
    }

    ColumnLayout {
        spacing: 8 * picker.sf
        ButtonGroup { id: forms }
        RadioButton {
            objectName: picker.objectName + ".full"
            text: qsTr("Full date")
            checked: picker.form === 0
            ButtonGroup.group: forms
            onToggled: if (checked) picker.form = 0
        }
        RadioButton {
            objectName: picker.objectName + ".dayOfYear"
            text: qsTr("Definite day of the year")
            checked: picker.form === 1
            ButtonGroup.group: forms
            onToggled: if (checked) picker.form = 1
        }
        RadioButton {
            objectName: picker.objectName + ".monthOfYear"
            text: qsTr("Definite month of the year")
            checked: picker.form === 2
            ButtonGroup.group: forms
            onToggled: if (checked) picker.form = 2
        }
        GridLayout {
            columns: 2
            Label { text: qsTr("Day") }
            SpinBox {
                id: dayBox
                objectName: picker.objectName + ".day"
                from: 1
                to: picker.daysIn(monthBox.value, yearBox.value)
                value: 1
                editable: true
                enabled: picker.form !== 2
            }
            Label { text: qsTr("Month") }
            SpinBox {
                id: monthBox
                objectName: picker.objectName + ".month"
                from: 1
                to: 12
                value: 1
                editable: true
                onValueChanged: dayBox.value = 1
            }
            Label { text: qsTr("Year") }
            SpinBox {
                id: yearBox
                objectName: picker.objectName + ".year"
                from: 1970
                to: 2050
                value: 1970
                editable: true
                enabled: picker.form === 0
                textFromValue: function(value) { return String(value) }
                valueFromText: function(text) { return parseInt(text, 10) }
                onValueChanged: dayBox.value = 1
            }
        }
        Label {
            objectName: picker.objectName + ".mask"
            text: picker.mask
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: picker.objectName + ".cancel"
                text: qsTr("Cancel")
                onClicked: picker.close()
            }
            Button {
                objectName: picker.objectName + ".apply"
                text: qsTr("Apply")
                onClicked: {
                    var chosen = picker.mask
                    picker.close()
                    picker.applied(chosen)
                }
            }
        }
    }
}
