import QtQuick 2.15

// A page or panel whose content comes with a later part of the system: it shows its title on
// an empty panel, so a menu entry or tab that leads to it opens a page and never an error.
// Like every page it reaches the main window's `sdkView` and `styles`.
Rectangle {
    id: page

    property string title: ""

    color: styles.panelBackground
    clip: true

    Text {
        anchors.centerIn: parent
        width: parent.width - 16 * sdkView.sf
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        text: page.title
        color: styles.textDisabled
        font.pixelSize: 14 * sdkView.sf
        visible: page.height > 20 * sdkView.sf
    }
}
