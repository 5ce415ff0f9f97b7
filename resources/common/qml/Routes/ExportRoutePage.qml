import QtQuick 2.15
import QtQuick.Controls 2.15

// The removable media for the export of the route the table page chose: the media of the
// last query until "Find media device" asks again. The route is held by its uid, so a route
// added or removed meanwhile does not put another one in its place.
Item {
    id: page

    objectName: "exportRoutePage"

    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    property int selectedRow: -1
    // The route chosen on the table page; found again by its uid when it is exported.
    property string exportUid: ""
    readonly property var media: listModel ? listModel.mediaDirs : []

    function routesWidget() {
        var widget = page.parent
        while (widget && widget.objectName !== "routesWidget")
            widget = widget.parent
        return widget
    }

    // A new query keeps the choice only on the same medium: a row number alone could point at
    // another device than the one the navigator chose.
    property string selectedMedium: ""
    onMediaChanged: selectedRow = selectedMedium !== "" ? media.indexOf(selectedMedium) : -1
    Component.onCompleted: {
        var widget = routesWidget()
        exportUid = widget ? widget.exportUid : ""
        title.text = qsTr("Export route") + " "
                     + (listModel ? listModel.getRouteNameByIndex(listModel.getRouteIndexByUid(exportUid)) : "")
    }

    Text {
        id: title
        objectName: "exportTitle"
        x: 10 * page.sf
        height: 30 * page.sf
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    ListView {
        id: list
        objectName: "exportMediaList"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 6 * page.sf
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: page.media
        delegate: Rectangle {
            objectName: "exportMedium_" + index
            width: list.width
            height: 32 * page.sf
            color: index === page.selectedRow ? styles.highlight
                                              : (index % 2 === 0 ? styles.buttonBackground : styles.panelBackground)
            Text {
                anchors.fill: parent
                anchors.leftMargin: 8 * page.sf
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                text: modelData
                color: styles.textColor
                font.pixelSize: 14 * page.sf
            }
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    page.selectedMedium = modelData
                    page.selectedRow = index
                }
            }
        }
    }

    Row {
        id: controls
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "findMediaButton"
            text: qsTr("Find media device")
            onClicked: page.listModel.btnScanMedia()
        }
        Button {
            objectName: "exportRouteButton"
            text: qsTr("Export")
            enabled: page.selectedRow >= 0
            onClicked: page.listModel.btnExportRouteClicked(page.selectedRow,
                                                            page.listModel.getRouteIndexByUid(page.exportUid))
        }
        Button {
            objectName: "exportCancelButton"
            text: qsTr("Cancel")
            onClicked: page.listModel.setWidgetMode(0)
        }
    }
}
