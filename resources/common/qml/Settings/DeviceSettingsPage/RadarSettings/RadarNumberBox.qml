import QtQuick 2.15
import QtQuick.Controls 2.15

// A numeric setting with a fixed number of decimals: the spin box counts in steps of the last
// decimal and shows the value; it writes what the operator set, converted by `toStored`.
Row {
    id: row

    property var panel: null
    property int key: 0
    property string label: ""
    property real from: 0
    property real to: 100
    property real stepSize: 1
    // The step of Page Up and Page Down; none when 0.
    property real coarseStep: 0
    // The step of the arrow keys with Ctrl held, below the step of the buttons; none when 0.
    property real fineStep: 0
    property int decimals: 0
    // The shown value from the stored one, and back (unit conversions).
    property var toShown: function(v) { return v }
    property var toStored: function(v) { return v }
    readonly property real scale: Math.pow(10, decimals)
    readonly property alias box: spin

    spacing: 6 * sdkView.sf
    height: 32 * sdkView.sf

    Text {
        width: 150 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
        wrapMode: Text.WordWrap
    }
    SpinBox {
        id: spin
        objectName: "number_" + row.key
        width: 150 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        editable: true
        validator: DoubleValidator {
            bottom: Math.min(row.from, row.to)
            top: Math.max(row.from, row.to)
            decimals: row.decimals
            notation: DoubleValidator.StandardNotation
        }
        from: Math.round(row.from * row.scale)
        to: Math.round(row.to * row.scale)
        stepSize: Math.max(1, Math.round(row.stepSize * row.scale))
        value: row.panel ? Math.round(row.toShown(row.panel.number(row.key, row.from)) * row.scale) : from
        textFromValue: function(v, locale) { return (v / row.scale).toFixed(row.decimals) }
        valueFromText: function(text, locale) { return Math.round(Number(String(text).replace(",", ".")) * row.scale) }
        onValueModified: if (row.panel) row.panel.send(row.key, row.toStored(value / row.scale))
        // Steps by `amount` from the shown value, within the range, and writes a changed result.
        function stepBy(amount) {
            var next = Math.max(from, Math.min(to, value + Math.round(amount * row.scale)))
            if (next !== value) {
                value = next
                valueModified()
            }
        }
        Keys.onPressed: function(event) {
            if (row.coarseStep > 0 && (event.key === Qt.Key_PageUp || event.key === Qt.Key_PageDown)) {
                stepBy(event.key === Qt.Key_PageUp ? row.coarseStep : -row.coarseStep)
                event.accepted = true
            } else if (row.fineStep > 0 && (event.modifiers & Qt.ControlModifier)
                       && (event.key === Qt.Key_Up || event.key === Qt.Key_Down)) {
                stepBy(event.key === Qt.Key_Up ? row.fineStep : -row.fineStep)
                event.accepted = true
            }
        }
    }
}
