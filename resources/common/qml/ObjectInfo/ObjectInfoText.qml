import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// A text file named by a chart attribute, in the encoding the navigator chooses.
Item {
    id: page

    property var table: null
    readonly property var codes: ["Auto", "UTF-8", "UTF-16", "UTF-32", "Windows-1251"]

    ComboBox {
        id: codec
        objectName: "objectInfoCodec"
        anchors { right: parent.right; top: parent.top; margins: 4 * sdkView.sf }
        width: 160 * sdkView.sf
        model: page.codes
        Component.onCompleted: {
            var current = String(sdkView.ecsValue(EcsSettings.SYSTEM_USING_CODE))
            currentIndex = Math.max(0, page.codes.indexOf(current))
        }
        onActivated: sdkView.setEcsValue(EcsSettings.SYSTEM_USING_CODE, page.codes[index])
    }
    ScrollView {
        anchors { left: parent.left; right: parent.right; top: codec.bottom; bottom: parent.bottom; margins: 4 * sdkView.sf }
        TextArea {
            objectName: "objectInfoTextFile"
            readOnly: true
            wrapMode: TextEdit.Wrap
            text: page.table ? page.table.textFile : ""
            color: styles.textColor
        }
    }
}
