import QtQuick 2.15
import QtQuick.Controls 2.15

// One on/off radar setting: sends its checked state.
CheckBox {
    id: box

    property var panel: null
    property int key: 0
    property string label: ""

    objectName: "check_" + key
    text: label
    checked: panel ? panel.value(key) === true : false
    font.pixelSize: 13 * sdkView.sf
    onToggled: if (panel) panel.send(key, checked)
}
