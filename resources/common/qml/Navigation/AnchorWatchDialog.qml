import QtQuick 2.15
import vlm.settings 1.3

// Asks for the radius of the safety circle and starts the anchor watch; without a heading it
// only says that one is needed, since the anchor's place follows the heading.
Rectangle {
    id: dialog

    readonly property var ownShip: sdkView.ownShip
    readonly property real sf: sdkView.sf
    property bool hasHeading: false
    // The circle may not be smaller than the ship with its barge.
    property int lowerBound: 10
    property int circleRadius: 100
    readonly property int upperBound: 4000
    readonly property int step: 10

    function refreshHeading() {
        var hdg = ownShip ? ownShip.hdg() : NaN
        hasHeading = !isNaN(hdg) && hdg <= 360
    }
    function open() {
        refreshHeading()
        var length = ownShip ? ownShip.ccrpA() + ownShip.ccrpB() : NaN
        var beam = ownShip ? ownShip.ccrpC() + ownShip.ccrpD() : NaN
        var bound = Math.ceil(Math.max(isNaN(length) ? 0 : length, isNaN(beam) ? 0 : beam))
        lowerBound = Math.max(1, Math.min(bound, upperBound))
        var stored = Settings && Settings.Vessel ? Number(Settings.Vessel.getSetting(VesselSettings.ANCHOR_WATCH_RADIUS)) : 0
        circleRadius = Math.min(upperBound, Math.max(lowerBound, isNaN(stored) ? 0 : Math.round(stored)))
        visible = true
    }
    function close() {
        visible = false
    }
    function change(delta) {
        circleRadius = Math.min(upperBound, Math.max(lowerBound, circleRadius + delta))
    }

    objectName: "anchorWatchDialog"
    visible: false
    width: 380 * sf
    height: (hasHeading ? 190 : 130) * sf
    radius: 6 * sf
    color: styles.panelBackground
    border.color: styles.buttonBorder

    // Followed only while shown: the heading changes with every datum, and each change of an
    // object followed from here is handed to this thread. open() reads it first.
    Connections {
        target: dialog.visible ? dialog.ownShip : null
        ignoreUnknownSignals: true
        function onHdgChanged() { dialog.refreshHeading() }
    }

    component DialogButton: Rectangle {
        property alias text: label.text
        signal clicked()
        width: 110 * dialog.sf
        height: 40 * dialog.sf
        radius: 4 * dialog.sf
        color: area.pressed ? styles.buttonPressed : styles.buttonBackground
        border.color: styles.buttonBorder
        Text {
            id: label
            anchors.centerIn: parent
            color: styles.textColor
            font.pixelSize: 15 * dialog.sf
        }
        MouseArea {
            id: area
            anchors.fill: parent
            onClicked: parent.clicked()
        }
    }

    Text {
        id: title
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 14 * dialog.sf
        width: parent.width - 20 * dialog.sf
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: dialog.hasHeading ? qsTr("Activate anchor watch?") : qsTr("A course is required for anchor watch")
        color: styles.textColor
        font.pixelSize: 17 * dialog.sf
        font.bold: true
    }

    Row {
        visible: dialog.hasHeading
        anchors.top: title.bottom
        anchors.topMargin: 18 * dialog.sf
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8 * dialog.sf
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Radius of the safety circle:")
            color: styles.textColor
            font.pixelSize: 14 * dialog.sf
        }
        DialogButton {
            objectName: "anchorWatchLess"
            width: 34 * dialog.sf
            text: "−"
            onClicked: dialog.change(-dialog.step)
        }
        Text {
            objectName: "anchorWatchRadius"
            anchors.verticalCenter: parent.verticalCenter
            width: 70 * dialog.sf
            horizontalAlignment: Text.AlignHCenter
            text: dialog.circleRadius + " " + qsTr("m.")
            color: styles.textColor
            font.pixelSize: 15 * dialog.sf
        }
        DialogButton {
            objectName: "anchorWatchMore"
            width: 34 * dialog.sf
            text: "+"
            onClicked: dialog.change(dialog.step)
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 14 * dialog.sf
        spacing: 16 * dialog.sf
        DialogButton {
            objectName: "anchorWatchActivate"
            visible: dialog.hasHeading
            text: qsTr("Activate")
            onClicked: {
                if (dialog.ownShip)
                    dialog.ownShip.activateAnchorWatch(dialog.circleRadius)
                dialog.close()
            }
        }
        DialogButton {
            objectName: "anchorWatchClose"
            text: dialog.hasHeading ? qsTr("Cancel") : qsTr("Ok")
            onClicked: dialog.close()
        }
    }
}
