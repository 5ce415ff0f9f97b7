import QtQuick 2.15
import QtQuick.Controls 2.15

// The settings journal's page control: previous, the page number, the page count and next.
Row {
    id: control

    readonly property var pageModel: typeof LogbookSettingsModel !== "undefined" ? LogbookSettingsModel : null
    readonly property int current: pageModel ? pageModel.currPageNumb : 0
    readonly property int total: pageModel ? pageModel.totalPages : 0

    spacing: 4 * sdkView.sf
    Button {
        objectName: "LogbookPagePrevious"
        text: "<"
        enabled: control.current !== 0
        onClicked: control.pageModel.setCurrPageNumb(control.current - 1)
    }
    TextField {
        objectName: "LogbookPageNumber"
        width: 50 * sdkView.sf
        horizontalAlignment: TextInput.AlignRight
        validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
        maximumLength: Math.max(1, String(control.total).length)
        text: String(control.current + 1)
        onEditingFinished: {
            var page = Math.min(Number(text) - 1, control.total - 1)
            control.pageModel.setCurrPageNumb(Math.max(0, page))
            text = Qt.binding(function() { return String(control.current + 1) })
        }
    }
    Label {
        objectName: "LogbookPageCount"
        anchors.verticalCenter: parent.verticalCenter
        text: "/" + control.total
        color: styles.textColor
    }
    Button {
        objectName: "LogbookPageNext"
        text: ">"
        enabled: control.current + 1 !== control.total
        onClicked: control.pageModel.setCurrPageNumb(control.current + 1)
    }
}
