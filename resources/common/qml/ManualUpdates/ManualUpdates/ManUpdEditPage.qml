import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The object being edited: its attributes, "Show on ENC", and its geometry as a list of points
// that follows the chart and can be typed in; "Save", "Cancel" and "Slaves".
Rectangle {
    id: page
    objectName: "manUpdEditPage"

    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var editor: typeof ManualUpdatesObjectEditorModel !== "undefined" ? ManualUpdatesObjectEditorModel : null
    readonly property var attributes: typeof ManualUpdatesObjectAttributesModel !== "undefined" ? ManualUpdatesObjectAttributesModel : null
    readonly property var geometryNames: ({ 1: qsTr("Point"), 3: qsTr("Line"), 4: qsTr("Area"), 18: qsTr("Circle"), 100: qsTr("3D point") })
    readonly property bool km: typeof helpMethods !== "undefined" && helpMethods && helpMethods.unitDistanceLabel !== "NM"
    readonly property string distanceUnit: km ? qsTr("km") : qsTr("NM")
    property var geometryTypes: []
    property int geometryType: 0
    property var points: []
    property real radius: 0
    property real depth: 0
    property int currentPoint: -1

    signal navigateRequested(string name)

    function readGeometry() {
        if (!editor)
            return
        // A plain array: a Repeater shows nothing of a C++ list of numbers.
        var types = editor.availableGeometryTypes()
        var list = []
        for (var i = 0; i < types.length; ++i)
            list.push(types[i])
        geometryTypes = list
        geometryType = editor.getCurrGeometryType()
        radius = editor.getCircleRadius()
        depth = editor.getDepth()
        points = toArray(editor.getGeoPoints())
    }
    function toArray(list) {
        var out = []
        for (var i = 0; i < list.length; ++i)
            out.push(list[i])
        return out
    }
    function goBack() {
        page.navigateRequested("")
    }

    color: styles.panelBackground
    Component.onCompleted: {
        readGeometry()
        if (editor)
            editor.setWidgetActive(true)
    }
    Component.onDestruction: if (editor) editor.btnCancelClicked()
    onVisibleChanged: if (editor) editor.setWidgetActive(visible)

    Connections {
        target: page.editor
        function onPointsChanged(list) {
            page.points = page.toArray(list)
            page.depth = page.editor.getDepth()
        }
        function onRadiusChanged(value) { page.radius = value }
        function onObjectLoaded(success) {
            if (success) {
                page.readGeometry()
            } else {
                page.editor.btnCancelClicked()
                page.goBack()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 6 * page.sf
        spacing: 4 * page.sf

        RowLayout {
            Layout.fillWidth: true
            Repeater {
                model: page.geometryTypes
                delegate: Button {
                    objectName: "geometryType_" + modelData
                    text: page.geometryNames[modelData] || String(modelData)
                    checkable: true
                    checked: page.geometryType === modelData
                    onClicked: {
                        page.editor.checkoutGeometryType(modelData)
                        page.geometryType = modelData
                    }
                }
            }
            Button {
                objectName: "editPage.addPoint"
                text: "+"
                onClicked: page.editor.addEmptyCoord()
            }
            Text {
                visible: page.geometryType === 18
                text: qsTr("Radius") + " (" + page.distanceUnit + ")"
                color: styles.textColor
            }
            TextField {
                objectName: "editPage.radius"
                visible: page.geometryType === 18
                Layout.preferredWidth: 80 * page.sf
                text: (page.km ? page.radius * 1.852 : page.radius).toFixed(3)
                onEditingFinished: {
                    var value = Number(text)
                    if (isFinite(value))
                        page.editor.updateRadius(page.km ? value / 1.852 : value)
                }
            }
            Text {
                visible: page.geometryType === 100
                text: qsTr("Depth (m)")
                color: styles.textColor
            }
            TextField {
                objectName: "editPage.depth"
                visible: page.geometryType === 100
                Layout.preferredWidth: 80 * page.sf
                text: isFinite(page.depth) ? page.depth.toFixed(1) : ""
                onEditingFinished: {
                    var value = Number(text)
                    if (isFinite(value))
                        page.editor.updateDepth(value)
                }
            }
            Item { Layout.fillWidth: true }
            CheckBox {
                objectName: "editPage.showOnEnc"
                text: qsTr("Show on ENC")
                checked: page.editor ? page.editor.visibility : false
                onToggled: if (page.editor) page.editor.setVisibility(checked)
            }
            Button {
                objectName: "editPage.slaves"
                text: qsTr("Slaves")
                onClicked: {
                    page.editor.btnSlavesClicked()
                    page.navigateRequested("Slaves")
                }
            }
            Button {
                objectName: "editPage.cancel"
                text: qsTr("Cancel")
                onClicked: {
                    page.editor.btnCancelClicked()
                    page.goBack()
                }
            }
            Button {
                objectName: "editPage.save"
                text: qsTr("Save")
                enabled: page.points.length > 0
                onClicked: {
                    if (page.editor.btnSaveClicked()) {
                        page.goBack()
                    } else {
                        var root = page.StackView.view ? page.StackView.view.parent : null
                        while (root && root.showInfo === undefined)
                            root = root.parent
                        if (root)
                            root.showInfo(qsTr("The object could not be saved"))
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 8 * page.sf

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                ManUpdAttributesTable {
                    objectName: "editPage.attributes"
                    Layout.minimumHeight: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    attributesModel: page.attributes
                }
            }

            ColumnLayout {
                Layout.preferredWidth: 360 * page.sf
                Layout.fillHeight: true
                ListView {
                    id: pointList
                    objectName: "editPage.points"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: page.points
                    delegate: RowLayout {
                        id: row
                        objectName: "point_" + index
                        width: pointList.width
                        readonly property var parts: String(modelData).split(" ")
                        Text { text: (index + 1) + "."; color: styles.textColor }
                        TextField {
                            objectName: "point_" + index + ".lat"
                            Layout.fillWidth: true
                            text: row.parts[0] || ""
                            onEditingFinished: page.applyPoint(index, text, lonField.text)
                        }
                        TextField {
                            id: lonField
                            objectName: "point_" + index + ".lon"
                            Layout.fillWidth: true
                            text: row.parts.length > 1 ? row.parts.slice(1).join(" ") : ""
                            onEditingFinished: page.applyPoint(index, row.parts[0], text)
                        }
                        Button { text: "\u25B2"; objectName: "point_" + index + ".up"; onClicked: page.editor.moveCoords(index, index - 1) }
                        Button { text: "\u25CE"; objectName: "point_" + index + ".centre"; onClicked: page.editor.centerOnPoint(index) }
                        Button { text: "\u2715"; objectName: "point_" + index + ".delete"; onClicked: page.editor.deletePoint(index) }
                    }
                }
            }
        }
    }

    // A typed position: degrees and decimal minutes with the hemisphere letter, as shown.
    function parseAngle(text) {
        var m = String(text).trim().match(/^(\d+)[°\s]+(\d+(?:[.,]\d+)?)'?\s*([NSEW])$/i)
        if (!m)
            return NaN
        var value = Number(m[1]) + Number(m[2].replace(",", ".")) / 60
        var h = m[3].toUpperCase()
        return (h === "S" || h === "W") ? -value : value
    }
    function applyPoint(index, latText, lonText) {
        var lat = parseAngle(latText)
        var lon = parseAngle(lonText)
        if (isFinite(lat) && isFinite(lon))
            editor.updatePointCoords(index, lat, lon)
        readGeometry()
    }
}
