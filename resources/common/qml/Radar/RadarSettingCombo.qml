import QtQuick 2.15
import QtQuick.Controls 2.15

// One choice of a radar setting's list: sends the chosen index.
Row {
    id: row

    property var panel: null
    property int key: 0
    property string label: ""
    property var choices: []

    spacing: 6 * sdkView.sf
    height: 30 * sdkView.sf

    Text {
        width: 110 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
    }
    ComboBox {
        objectName: "combo_" + row.key
        width: 160 * sdkView.sf
        model: row.choices
        currentIndex: row.panel ? row.panel.number(row.key, -1) : -1
        onActivated: function(index) { if (row.panel) row.panel.send(row.key, index) }
    }
}
