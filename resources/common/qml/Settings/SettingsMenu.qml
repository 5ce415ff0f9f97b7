import QtQuick 2.15
import QtGraphicalEffects 1.0

// A menu of the settings: one tile per entry below the current one, with its icon and title.
Item {
    id: menu

    objectName: "settingsMenu"

    readonly property var model: typeof SettingsModel !== "undefined" ? SettingsModel : null
    // The entries, copied once: the menu's titles and icons do not change while it is shown.
    property var entries: []

    function readEntries() {
        var node = model ? model.getCurrentNode() : null
        var list = []
        if (node) {
            for (var i = 0; i < node.getChildrenCount(); ++i) {
                var child = node.getChild(i)
                list.push({ node: child, name: String(child.name), iconSource: String(child.iconSource) })
            }
        }
        entries = list
    }

    Component.onCompleted: readEntries()

    readonly property real tileSize: 110 * sdkView.sf
    // Tiles take hover only once the flow has put them in place: created on top of each other
    // under a resting pointer, they would all keep a hover that no later move takes back.
    property bool laidOut: false
    // ... and only while the menu is shown. A mouse area shown again under a resting pointer
    // takes the hover by itself, where the window does not know of it, and keeps it when the
    // pointer jumps away; the menu's visible flag changes only after its tiles have been shown,
    // so a tile shown under the pointer takes its hover from the window's next frame instead.
    readonly property bool takesHover: laidOut && visible

    Flickable {
        anchors.fill: parent
        anchors.margins: 10 * sdkView.sf
        contentWidth: width
        contentHeight: tiles.height
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Flow {
            id: tiles
            width: parent.width
            spacing: 10 * sdkView.sf
            onPositioningComplete: menu.laidOut = menu.entries.length > 0

            Repeater {
                model: menu.entries

                Rectangle {
                    id: tile
                    objectName: "settingsTile_" + String(modelData.name).replace(/\n/g, " ")
                    readonly property string title: modelData.name
                    width: menu.tileSize
                    height: menu.tileSize
                    radius: 6 * sdkView.sf
                    color: area.pressed ? styles.buttonPressed : (area.containsMouse ? styles.buttonHover : styles.buttonBackground)
                    border.color: styles.buttonBorder

                    Image {
                        id: icon
                        anchors.horizontalCenter: parent.horizontalCenter
                        anchors.top: parent.top
                        anchors.topMargin: 12 * sdkView.sf
                        width: tile.width * 0.42
                        height: width
                        sourceSize.width: 128
                        sourceSize.height: 128
                        source: modelData.iconSource
                        fillMode: Image.PreserveAspectFit
                        smooth: true
                        visible: false
                    }
                    ColorOverlay {
                        anchors.fill: icon
                        source: icon
                        color: styles.iconColor
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.top: icon.bottom
                        anchors.bottom: parent.bottom
                        anchors.margins: 4 * sdkView.sf
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        text: modelData.name
                        color: styles.textColor
                        font.pixelSize: 14 * sdkView.sf
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: menu.takesHover
                        onClicked: if (menu.model) menu.model.changeNode(modelData.node)
                    }
                }
            }
        }
    }
}
