import QtQuick 2.15

// A question with an apply and a cancel button.
BaseDialog {
    id: dialog
    property string text: ""

    Text {
        width: parent.width
        visible: dialog.text.length > 0
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: dialog.text
        color: dialog.styles ? dialog.styles.textColor : "#101418"
        font.pixelSize: 15 * dialog.sf
    }
}
