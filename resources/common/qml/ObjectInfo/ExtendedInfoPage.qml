import QtQuick 2.15
import QtQuick.Controls 2.15

// The details of one cell or feature: its attribute list, or the text, picture or tidal-stream
// panel one of its attributes names.
Item {
    id: page

    property var tree: null
    property var table: null
    readonly property int mode: table ? table.mode : 0
    readonly property var views: ["ObjectInfoAttributes.qml", "ObjectInfoText.qml", "ObjectInfoPicture.qml",
                                  "ObjectInfoPanelValues.qml"]

    Button {
        id: back
        objectName: "objectInfoBack"
        anchors { left: parent.left; top: parent.top; margins: 4 * sdkView.sf }
        text: qsTr("Back")
        onClicked: {
            if (page.mode !== 0) {
                page.table.mode = 0
            } else if (page.tree) {
                page.tree.extendedInfoObjectName = ""
                page.tree.widgetMode = 0
            }
        }
    }
    Loader {
        objectName: "objectInfoDetails"
        anchors { left: parent.left; right: parent.right; top: back.bottom; bottom: parent.bottom; topMargin: 4 * sdkView.sf }
        source: page.mode >= 0 && page.mode < page.views.length ? page.views[page.mode] : ""
        onLoaded: item.table = Qt.binding(function() { return page.table })
    }
}
