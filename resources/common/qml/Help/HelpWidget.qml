import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtWebEngine 1.10

// The installed user manuals: one button per manual, and the chosen manual's pages.
Rectangle {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var docs: typeof DocsModel !== "undefined" ? DocsModel : null
    property var manuals: []

    color: styles.panelBackground
    clip: true

    Component.onCompleted: manuals = docs ? docs.getManuals() : []

    RowLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf

        Flickable {
            Layout.preferredWidth: 220 * page.sf
            Layout.fillHeight: true
            contentHeight: buttons.height
            clip: true

            Column {
                id: buttons
                width: parent.width
                spacing: 4 * page.sf

                Repeater {
                    model: page.manuals
                    delegate: Button {
                        // "name;path"; anything else is shown as a blank button that opens nothing.
                        readonly property var parts: String(modelData).split(";")
                        readonly property bool complete: parts.length === 2
                        objectName: "manualButton" + index
                        width: buttons.width
                        height: 40 * page.sf
                        text: complete ? parts[0] : ""
                        font.pixelSize: 14 * page.sf
                        onClicked: {
                            if (complete)
                                web.url = "file://" + parts[1]
                        }
                    }
                }
            }
        }

        WebEngineView {
            id: web
            objectName: "helpView"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
