import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// One drop-down per value. A listed attribute offers "Delete" first, which removes that value.
ManUpdEditorBase {
    id: editor

    // [{text, code}]: "Delete" with code -1 first for a listed attribute, then the enumerated values.
    readonly property var options: {
        var list = listed ? [{ "text": qsTr("Delete"), "code": -1 }] : []
        for (var text in availableData)
            list.push({ "text": text, "code": availableData[text] })
        return list
    }
    function optionOf(value) {
        for (var i = 0; i < options.length; ++i) {
            if (options[i].code !== -1 && options[i].code == value)
                return i
        }
        return 0
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    RowLayout {
        id: column
        anchors.fill: parent
        ColumnLayout {
            Layout.fillWidth: true
            Repeater {
                model: editor.values.length
                delegate: ComboBox {
                    // The value's place; the activated signal's own argument is the option's.
                    readonly property int valueIndex: index
                    objectName: editor.attrName + ".combo_" + valueIndex
                    Layout.fillWidth: true
                    enabled: editor.editable
                    textRole: "text"
                    model: editor.options
                    currentIndex: editor.optionOf(editor.values[valueIndex])
                    onActivated: {
                        var code = editor.options[currentIndex].code
                        if (code === -1)
                            editor.removeValueRequested(valueIndex)
                        else
                            editor.valueEdited(valueIndex, code)
                    }
                }
            }
        }
        Button {
            objectName: editor.attrName + ".add"
            visible: editor.editable && editor.listed
            text: "+"
            implicitWidth: 32 * editor.sf
            onClicked: editor.addValueRequested()
        }
        ManUpdRemoveButton {
            objectName: editor.attrName + ".remove"
            visible: !editor.mandatory
            onClicked: editor.removeAttributeRequested()
        }
    }
}
