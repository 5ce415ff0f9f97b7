import QtQuick 2.15
import QtQuick.Controls 2.15

// A text setting (an address), written when the edit is accepted.
Row {
    id: row

    property var panel: null
    property int key: 0
    property string label: ""

    spacing: 6 * sdkView.sf
    height: 32 * sdkView.sf

    Text {
        width: 150 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
    }
    TextField {
        objectName: "text_" + row.key
        width: 180 * sdkView.sf
        text: row.panel ? String(row.panel.value(row.key) || "") : ""
        font.pixelSize: 13 * sdkView.sf
        onAccepted: if (row.panel) row.panel.send(row.key, text)
    }
}
