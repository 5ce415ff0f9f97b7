import QtQuick 2.15
import QtQuick.Controls 2.15

// A question of the chart-objects page over the page: a title and the given buttons below it.
Rectangle {
    id: dialog

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    default property alias content: column.data
    property string title: ""

    visible: false
    anchors.centerIn: parent
    width: Math.max(320 * sf, column.implicitWidth + 40 * sf)
    height: column.implicitHeight + 30 * sf
    color: "#2b3947"
    border.color: "#8090a0"
    radius: 4
    z: 10

    Column {
        id: column
        anchors.centerIn: parent
        spacing: 12 * dialog.sf
        Label { text: dialog.title; font.pixelSize: 15 * dialog.sf; color: "white" }
    }
}
