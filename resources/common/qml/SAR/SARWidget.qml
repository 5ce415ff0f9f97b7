import QtQuick 2.15

// The search-and-rescue page: the panel, told when the page is shown or put away.
Rectangle {
    id: widget
    readonly property string title: qsTr("Search and rescue")
    readonly property var model: typeof SARModel !== "undefined" ? SARModel : null

    objectName: "SARWidget"
    color: styles.panelBackground

    onVisibleChanged: {
        if (model)
            model.onWidgetVisibleChanged(visible)
    }
    Component.onCompleted: {
        if (model)
            model.onWidgetVisibleChanged(visible)
    }

    Text {
        id: heading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * sdkView.sf
        text: widget.title
        color: styles.textColor
        font.pixelSize: 16 * sdkView.sf
        font.bold: true
    }
    SARPanel {
        anchors.top: heading.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8 * sdkView.sf
        model: widget.model
    }
}
