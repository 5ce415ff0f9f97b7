import QtQuick 2.15

// A tidal-stream panel: station, name, reference, then the stream's direction and rate for each
// hour from six before to six after high or low water. Nothing unless all 29 fields are there.
Flickable {
    id: view

    property var table: null
    readonly property var fields: table ? String(table.panelValues).split(",") : []
    readonly property bool complete: fields.length === 29

    objectName: "objectInfoPanel"
    clip: true
    contentHeight: column.height

    Column {
        id: column
        visible: view.complete
        x: 8 * sdkView.sf
        spacing: 2 * sdkView.sf
        Text { text: qsTr("Station Identifier: ") + (view.complete ? view.fields[0] : ""); color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
        Text { text: qsTr("Tidal Station: ") + (view.complete ? view.fields[1] : ""); color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
        Text { text: view.complete ? view.fields[2] : ""; color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
        Row {
            spacing: 12 * sdkView.sf
            Text { width: 60 * sdkView.sf; text: ""; color: styles.textColor }
            Text { width: 200 * sdkView.sf; text: qsTr("Direction of stream (degrees)"); color: styles.textColor; font.bold: true; font.pixelSize: 12 * sdkView.sf }
            Text { width: 200 * sdkView.sf; text: qsTr("Rates at spring tide (knots)"); color: styles.textColor; font.bold: true; font.pixelSize: 12 * sdkView.sf }
        }
        Repeater {
            model: view.complete ? 13 : 0
            Row {
                spacing: 12 * sdkView.sf
                Text { width: 60 * sdkView.sf; text: (index - 6 > 0 ? "+" : "") + (index - 6); color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
                Text { width: 200 * sdkView.sf; text: view.fields[3 + index * 2]; color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
                Text { width: 200 * sdkView.sf; text: view.fields[4 + index * 2]; color: styles.textColor; font.pixelSize: 12 * sdkView.sf }
            }
        }
    }
}
