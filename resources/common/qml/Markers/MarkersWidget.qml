import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Components"

// The user markers: up to four numbered markers with their distance and bearings from the
// own ship. While the page shows, the chart places, drags and deletes markers.
Rectangle {
    id: page

    readonly property string title: qsTr("Markers")
    readonly property var model: typeof MarkersModel !== "undefined" ? MarkersModel : null
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    readonly property real sf: sdkView.sf
    readonly property var pageStyles: styles
    property int selectedRow: -1
    property int rows: model ? model.rowCount() : 0
    // The settings read when a distance is written; refreshed on each change.
    property int unitsDistance: ecs ? Number(ecs.getSetting(EcsSettings.UNITS_DISTANCE)) : 0
    property int unitsSmallDistance: ecs ? Number(ecs.getSetting(EcsSettings.UNITS_SMALL_DISTANCE)) : 0

    objectName: "MarkersWidget"
    color: styles.panelBackground
    focus: visible

    // The table's distance, from nautical miles: miles or kilometres beyond 1000 m, cables or
    // metres within.
    function distanceText(nm) {
        var d = Number(nm)
        if (!isFinite(d))
            return ""
        if (d * 1852 > 1000)
            return unitsDistance === 0 ? d.toFixed(2) + " " + qsTr("NM") : (d * 1852 / 1000).toFixed(2) + " " + qsTr("km")
        return unitsSmallDistance === 0 ? (d * 10).toFixed(2) + " " + qsTr("cbl") : (d * 1852).toFixed(1) + " " + qsTr("m")
    }
    function refreshRows() {
        rows = model ? model.rowCount() : 0
        if (selectedRow >= rows)
            selectedRow = -1
    }
    function deleteSelected() {
        if (model && selectedRow >= 0)
            model.btnMarkerDeleteClicked(selectedRow)
    }
    function showTool(shown) {
        if (shown)
            sdkView.activateState(8)
        else if (sdkView.currentStateType() === 8)
            sdkView.deactivateState()
    }

    onVisibleChanged: showTool(visible)
    Component.onCompleted: if (visible) showTool(true)
    Keys.onDeletePressed: deleteSelected()

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onModelReset() { page.refreshRows() }
        function onRowsInserted() { page.refreshRows() }
        function onRowsRemoved() { page.refreshRows() }
    }
    Connections {
        target: page.ecs
        ignoreUnknownSignals: true
        function onSettingChanged(key, value) {
            if (key === EcsSettings.UNITS_DISTANCE)
                page.unitsDistance = Number(value)
            else if (key === EcsSettings.UNITS_SMALL_DISTANCE)
                page.unitsSmallDistance = Number(value)
        }
    }

    Text {
        id: heading
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 8 * page.sf
        text: page.title
        color: styles.textColor
        font.pixelSize: 16 * page.sf
        font.bold: true
    }
    Row {
        id: buttons
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 4 * page.sf
        spacing: 6 * page.sf
        Button {
            objectName: "markersSet"
            text: qsTr("Set")
            enabled: page.rows < 4
            onClicked: if (page.model) page.model.placeMarkerInCenter()
        }
        Button {
            objectName: "markersMove"
            text: qsTr("Move")
            visible: false
            checkable: true
            checked: page.model ? page.model.btnReplacePressed : false
            onClicked: if (page.model) page.model.btnReplacePressed = checked
        }
        Button {
            objectName: "markersDelete"
            text: qsTr("Delete")
            enabled: page.selectedRow >= 0
            onClicked: page.deleteSelected()
        }
    }

    VLMTableView {
        id: table
        objectName: "MarkersTable"
        anchors.top: buttons.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        styles: page.pageStyles
        model: page.model
        rowHeight: 34 * page.sf
        selectedRows: page.selectedRow >= 0 ? [page.selectedRow] : []
        columns: [
            { title: qsTr("MARKER"), role: "IndexRole", width: 80 * page.sf },
            { title: qsTr("DISTANCE"), role: "DistanceRole", width: 110 * page.sf },
            { title: qsTr("BEARING"), role: "PelengRole", width: 100 * page.sf },
            { title: qsTr("REV. BEARING"), role: "ReversePelengRole", width: 120 * page.sf },
            { title: qsTr("LAT"), role: "LatRole", width: 140 * page.sf },
            { title: qsTr("LON"), role: "LonRole", width: 150 * page.sf },
            { title: "", role: "IndexRole", width: 50 * page.sf }
        ]
        onRowClicked: function(row) { page.selectedRow = row; page.forceActiveFocus() }
        cellDelegate: Item {
            id: cell
            readonly property int row: parent ? parent.row : -1
            readonly property int column: parent ? parent.column : -1
            readonly property var rowModel: parent ? parent.rowModel : null
            readonly property var value: rowModel && parent ? rowModel[parent.role] : undefined

            MouseArea {
                anchors.fill: parent
                onClicked: { page.selectedRow = cell.row; page.forceActiveFocus() }
            }
            Image {
                visible: cell.column === 0 && Number(cell.value) > 0
                anchors.centerIn: parent
                width: 28 * page.sf
                height: width
                source: visible ? "qrc:/common/images/Markers/" + styles.paletteFolder + "/"
                                  + (cell.row === page.selectedRow ? "Mark_hilight_" : "Mark_") + cell.value + ".png"
                                : ""
            }
            Text {
                visible: cell.column >= 1 && cell.column <= 3
                anchors.fill: parent
                anchors.leftMargin: 6 * page.sf
                verticalAlignment: Text.AlignVCenter
                color: styles.textColor
                font.pixelSize: 14 * page.sf
                text: !visible || cell.value === undefined ? ""
                      : (cell.column === 1 ? page.distanceText(cell.value) : cell.value)
            }
            Loader {
                active: cell.column === 4 || cell.column === 5
                anchors.fill: parent
                anchors.leftMargin: 4 * page.sf
                sourceComponent: cell.column === 4 ? latEditor : lonEditor
            }
            Component {
                id: latEditor
                MarkersLatEdit {
                    row: cell.row; value: cell.value !== undefined ? cell.value : ""
                    model: page.model; sf: page.sf; textColor: styles.textColor
                }
            }
            Component {
                id: lonEditor
                MarkersLonEdit {
                    row: cell.row; value: cell.value !== undefined ? cell.value : ""
                    model: page.model; sf: page.sf; textColor: styles.textColor
                }
            }
            Button {
                visible: cell.column === 6
                objectName: "markerCentre" + cell.row
                anchors.centerIn: parent
                width: 36 * page.sf
                height: 28 * page.sf
                text: "\u25CE"
                onClicked: if (page.model) page.model.markerCenterMap(cell.row)
            }
        }
    }
}
