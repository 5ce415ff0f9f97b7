import QtQuick 2.15

// The information line at the bottom of a page: each text stays for `duration` ms, fading in
// and out; a click closes it earlier. The same text arriving while it is shown is ignored, so
// a burst of equal notices does not keep the line up forever.
Rectangle {
    id: line

    property int duration: 3000
    property string text: ""
    readonly property bool shown: state === "shown"

    function show(info) {
        if (info === undefined || info === null || String(info).length === 0)
            return
        if (shown && String(info) === text)
            return
        text = String(info)
        state = "shown"
        timer.restart()
    }
    function hide() {
        timer.stop()
        state = ""
    }

    height: label.implicitHeight + 12 * sdkView.sf
    color: styles.panelBackgroundAlt
    border.color: styles.buttonBorder
    radius: styles.radius
    opacity: 0
    visible: opacity > 0

    states: State {
        name: "shown"
        PropertyChanges { target: line; opacity: 1 }
    }
    transitions: Transition {
        NumberAnimation { property: "opacity"; duration: 200 }
    }

    Timer {
        id: timer
        interval: line.duration
        onTriggered: line.state = ""
    }
    Text {
        id: label
        objectName: "infoLineText"
        anchors.fill: parent
        anchors.margins: 6 * sdkView.sf
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        text: line.text
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
    MouseArea {
        anchors.fill: parent
        enabled: line.shown
        onClicked: line.hide()
    }
}
