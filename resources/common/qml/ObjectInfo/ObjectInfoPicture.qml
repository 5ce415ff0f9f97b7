import QtQuick 2.15

// A picture named by a chart attribute: fitted to the page, zoomed by the wheel (10 % a notch),
// by pinching and by a double click (x 1.5).
Flickable {
    id: view

    property var table: null
    property real zoom: 1.0

    objectName: "objectInfoPicture"
    clip: true
    contentWidth: Math.max(width, picture.paintedWidth * zoom)
    contentHeight: Math.max(height, picture.paintedHeight * zoom)

    Image {
        id: picture
        width: view.width
        height: view.height
        fillMode: Image.PreserveAspectFit
        source: view.table ? view.table.picSource : ""
        scale: view.zoom
        transformOrigin: Item.TopLeft
        x: Math.max(0, (view.contentWidth - paintedWidth * view.zoom) / 2) - (width - paintedWidth) / 2 * view.zoom
        y: Math.max(0, (view.contentHeight - paintedHeight * view.zoom) / 2) - (height - paintedHeight) / 2 * view.zoom
    }
    PinchArea {
        anchors.fill: parent
        property real startZoom: 1.0
        onPinchStarted: startZoom = view.zoom
        onPinchUpdated: view.zoom = Math.max(0.1, startZoom * pinch.scale)
        MouseArea {
            anchors.fill: parent
            onWheel: view.zoom = Math.max(0.1, view.zoom * (wheel.angleDelta.y > 0 ? 1.1 : 1 / 1.1))
            onDoubleClicked: view.zoom = view.zoom * 1.5
        }
    }
}
