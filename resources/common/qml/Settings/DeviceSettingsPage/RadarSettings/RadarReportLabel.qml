import QtQuick 2.15

// A heading and one group of a radar report as lines; "N/D" until the first report.
Column {
    id: label

    property string title: ""
    property string text: qsTr("N/D")

    width: parent ? parent.width : 0
    spacing: 2 * sdkView.sf

    Text {
        text: label.title
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
    Text {
        objectName: "report_" + label.title
        width: label.width
        text: label.text
        wrapMode: Text.WordWrap
        color: styles.textColor
        font.pixelSize: 12 * sdkView.sf
    }
}
