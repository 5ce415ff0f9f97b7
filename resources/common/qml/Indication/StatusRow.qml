import QtQuick 2.15

// One row of the status widget: its label and, when there is one, its value.
Row {
    id: row

    property string label: ""
    property string value: ""

    spacing: 6 * sdkView.sf

    Text {
        objectName: row.objectName + "Label"
        text: row.label
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
    Text {
        objectName: row.objectName + "Value"
        visible: row.value.length > 0
        text: row.value
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
}
