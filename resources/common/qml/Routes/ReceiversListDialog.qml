import QtQuick 2.15
import QtQuick.Controls 2.15
import "qrc:/common/qml/Components/Dialogs"

// The stations a route is sent to: every console of the ship network as "name;SFI", any number
// of them chosen, as RTZ or as RTZP.
BaseDialog {
    id: dialog

    objectName: "receiversListDialog"

    readonly property var transfer: typeof RoutesTransferModel !== "undefined" ? RoutesTransferModel : null
    // The stations, each the station's name, ";" and its SFI.
    property var entries: []
    // The row of the route table whose route is sent.
    property int routeRow: -1
    property var chosen: []

    function nameOf(entry) {
        var text = String(entry)
        var split = text.lastIndexOf(";")
        return split < 0 ? text : text.substring(0, split)
    }
    function sfiOf(entry) {
        var text = String(entry)
        var split = text.lastIndexOf(";")
        return split < 0 ? "" : text.substring(split + 1)
    }
    function toggle(index) {
        var now = chosen.slice()
        var at = now.indexOf(index)
        if (at < 0)
            now.push(index)
        else
            now.splice(at, 1)
        now.sort(function(a, b) { return a - b })
        chosen = now
    }
    function send(indexes) {
        var sfis = []
        for (var i = 0; i < indexes.length; ++i)
            sfis.push(sfiOf(entries[indexes[i]]))
        if (transfer)
            transfer.sendRouteToReceivers(routeRow, sfis, formatBox.currentIndex === 1)
        close()
    }
    function sendChosen() { send(chosen) }
    function sendAll() {
        var all = []
        for (var i = 0; i < entries.length; ++i)
            all.push(i)
        send(all)
    }

    title: qsTr("Select recipients:")
    applyText: qsTr("Send")
    applyEnabled: chosen.length > 0
    panelWidth: 460 * sf
    onVisibleChanged: {
        if (visible) {
            chosen = []
            formatBox.currentIndex = 0
        }
    }
    onApplied: sendChosen()
    // Return sends the stations chosen, also none: the route file is then written only.
    Keys.onReturnPressed: sendChosen()
    Keys.onEnterPressed: sendChosen()

    Row {
        spacing: 10 * dialog.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Format:")
            color: dialog.styles ? dialog.styles.textColor : "#101418"
            font.pixelSize: 15 * dialog.sf
        }
        ComboBox {
            id: formatBox
            objectName: "formatBox"
            width: 120 * dialog.sf
            focusPolicy: Qt.NoFocus
            model: [qsTr("RTZ"), qsTr("RTZP")]
        }
    }
    ListView {
        id: stations
        objectName: "receiversList"
        width: parent.width
        height: Math.min(Math.max(1, count), 8) * 34 * dialog.sf
        clip: true
        model: dialog.entries
        delegate: Rectangle {
            readonly property bool picked: dialog.chosen.indexOf(index) >= 0
            objectName: "receiver_" + index
            width: stations.width
            height: 34 * dialog.sf
            color: picked ? (dialog.styles ? dialog.styles.highlight : "#3a6ea5") : "transparent"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: 8 * dialog.sf
                text: "\u2022 " + dialog.nameOf(modelData) + " (" + dialog.sfiOf(modelData) + ")"
                color: parent.picked ? (dialog.styles ? dialog.styles.panelBackground : "white")
                                     : (dialog.styles ? dialog.styles.textColor : "#101418")
                font.pixelSize: 15 * dialog.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: dialog.toggle(index)
            }
        }
    }
    DialogButton {
        objectName: "sendAllButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Send all")
        sf: dialog.sf
        styles: dialog.styles
        enabled: dialog.entries.length > 0
        onClicked: dialog.sendAll()
    }
}
