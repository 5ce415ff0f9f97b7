import QtQuick 2.15
import QtQuick.Controls 1.4

// A text column of the logbook tables: the role's value as it comes, nothing for an undefined
// value, elided; the first column is indented a little.
TableViewColumn {
    property bool firstColumn: false
    // LogbookListTable: the text of a value, when it is not the value as it comes, and the
    // weight of the cells' font.
    property var format: null
    property bool demiBold: true
    delegate: Text {
        text: styleData.value === undefined || styleData.value === null ? "" : String(styleData.value)
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        leftPadding: firstColumn ? 3 : 0
        font.pixelSize: 14 * sdkView.sf
        font.weight: Font.DemiBold
        color: styles.textColor
    }
}
