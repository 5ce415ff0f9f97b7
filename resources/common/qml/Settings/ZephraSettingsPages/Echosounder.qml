import QtQuick 2.15

// The echo-sounder settings: the echo sounder in use with its offsets and sentence, and the
// depth alarms, side by side where the page is wide enough, else one under the other.
Flickable {
    id: page

    objectName: "echosounderPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1

    contentHeight: content.implicitHeight + 32 * sf
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    Flow {
        id: content
        x: 16 * page.sf
        y: 16 * page.sf
        width: page.width - 32 * page.sf
        spacing: 32 * page.sf

        EchoSounderSettingsPage { width: 480 * page.sf }
        DepthAlarmsPage { width: 480 * page.sf }
    }
}
