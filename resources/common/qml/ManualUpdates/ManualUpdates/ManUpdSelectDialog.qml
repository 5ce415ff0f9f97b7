import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// A multiple choice over names; "Add" hands the chosen ones on in list order. Its parts are
// named after its own objectName ("<name>.choice_<text>", "<name>.add").
Popup {
    id: dialog

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    property string title: ""
    property var names: []
    property var chosen: ({})

    signal accepted(var names)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    padding: 16 * sf
    onAboutToShow: chosen = ({})

    ColumnLayout {
        spacing: 8 * dialog.sf
        Label {
            text: dialog.title
            font.pixelSize: 15 * dialog.sf
            font.bold: true
        }
        ListView {
            Layout.preferredWidth: 320 * dialog.sf
            Layout.preferredHeight: Math.min(contentHeight, 360 * dialog.sf)
            clip: true
            model: dialog.names
            delegate: CheckDelegate {
                objectName: dialog.objectName + ".choice_" + modelData
                width: ListView.view.width
                text: modelData
                checked: dialog.chosen[modelData] === true
                onToggled: {
                    var next = Object.assign({}, dialog.chosen)
                    next[modelData] = checked
                    dialog.chosen = next
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: dialog.objectName + ".cancel"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            Button {
                objectName: dialog.objectName + ".add"
                text: qsTr("Add")
                onClicked: {
                    var list = []
                    for (var i = 0; i < dialog.names.length; ++i) {
                        if (dialog.chosen[dialog.names[i]] === true)
                            list.push(dialog.names[i])
                    }
                    dialog.close()
                    dialog.accepted(list)
                }
            }
        }
    }
}
