import QtQuick 2.15
import QtQuick.Controls 2.15

// Asks for the name the exchange set is installed under. The names offered are the datasets
// installed when the page opened; a pre-installed dataset's name is never accepted.
Rectangle {
    id: dialog

    readonly property var tree: typeof SencTreeModel !== "undefined" ? SencTreeModel : null
    property var names: tree ? tree.datasetNames() : []

    signal accepted(string name)

    function open() {
        nameBox.editText = ""
        visible = true
        nameBox.forceActiveFocus()
    }
    function apply() {
        var name = nameBox.editText
        if (name.length === 0 || !nameBox.acceptableInput)
            return
        if (tree && tree.lockedToModify(name))
            return
        visible = false
        accepted(name)
    }

    objectName: "datasetNameDialog"
    visible: false
    width: 320 * sdkView.sf
    height: content.implicitHeight + 24 * sdkView.sf
    color: styles.panelBackgroundAlt
    border.color: styles.buttonBorder
    radius: styles.radius
    z: 10

    Column {
        id: content
        anchors { fill: parent; margins: 12 * sdkView.sf }
        spacing: 8 * sdkView.sf
        Text {
            text: qsTr("Dataset name:")
            color: styles.textColor
            font.pixelSize: 14 * sdkView.sf
        }
        ComboBox {
            id: nameBox
            objectName: "datasetNameBox"
            width: parent.width
            editable: true
            model: dialog.names
            validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-zА-яёЁ_-]{0,40}/ }
        }
        Row {
            spacing: 8 * sdkView.sf
            SencButton {
                objectName: "datasetNameApply"
                text: qsTr("Install")
                onClicked: dialog.apply()
            }
            SencButton {
                objectName: "datasetNameCancel"
                text: qsTr("Cancel")
                onClicked: dialog.visible = false
            }
        }
    }
}
