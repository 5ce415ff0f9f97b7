import QtQuick 2.15
import QtQuick.Controls 2.15

// A choice among fixed texts (polarity, input resistance) written as its index.
Row {
    id: row

    property var panel: null
    property int key: 0
    property string label: ""
    property var choices: []
    // Written as a flag (the second entry) rather than an index.
    property bool asFlag: false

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
    ComboBox {
        objectName: "combo_" + row.key
        width: 160 * sdkView.sf
        model: row.choices
        currentIndex: row.panel ? (row.asFlag ? (row.panel.value(row.key) === true ? 1 : 0)
                                              : row.panel.number(row.key, -1)) : -1
        onActivated: function(index) {
            if (row.panel)
                row.panel.send(row.key, row.asFlag ? index === 1 : index)
        }
    }
}
