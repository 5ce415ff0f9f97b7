import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// The geodetic calculator: the direct problem (from a position, a direction and a distance to
// the position reached) and the inverse problem (from two positions to the distance and the
// directions), along a great circle or a rhumb line. Distances are entered and shown in the
// console's distance unit; the model works in nautical miles.
Item {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var tools: typeof ToolsModel !== "undefined" ? ToolsModel : null
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null
    // Any distance unit but 0 (nautical miles) is the kilometre.
    readonly property bool kilometres: ecs ? Number(ecs.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0 : false
    readonly property real kmPerNm: 1.852
    readonly property string distanceUnit: kilometres ? qsTr("km") : qsTr("NM")

    function number(field) {
        var value = Number(String(field.text).replace(",", "."))
        return field.text.length > 0 && isFinite(value) ? value : NaN
    }
    function toNm(distance) { return kilometres ? distance / kmPerNm : distance }
    function fromNm(distance) { return kilometres ? distance * kmPerNm : distance }

    function solveDirect() {
        if (!tools)
            return
        var lat = number(directLat), lon = number(directLon), dir = number(directDirection), dist = number(directDistance)
        if (isNaN(lat) || isNaN(lon) || isNaN(dir) || isNaN(dist)) {
            directResult.text = qsTr("Check the input values")
            return
        }
        var result = tools.calcDirectGeoTask(lat, lon, dir, toNm(dist), rhumbLine.checked)
        if (result.length !== 2)
            return
        directResult.text = result[0] + "   " + result[1]
    }

    function solveInverse() {
        if (!tools)
            return
        var lat1 = number(inverseLat1), lon1 = number(inverseLon1), lat2 = number(inverseLat2), lon2 = number(inverseLon2)
        if (isNaN(lat1) || isNaN(lon1) || isNaN(lat2) || isNaN(lon2)) {
            inverseDistance.text = qsTr("Check the input values")
            return
        }
        var result = tools.calcReverseGeoTask(lat1, lon1, lat2, lon2, rhumbLine.checked)
        if (result.length !== 3)
            return
        inverseDistance.text = qsTr("Distance:") + " " + fromNm(result[0]).toFixed(1) + " " + distanceUnit
        inverseDirection1.text = qsTr("Direction 1:") + " " + Number(result[1]).toFixed(1) + "°"
        inverseDirection2.text = qsTr("Direction 2:") + " " + Number(result[2]).toFixed(1) + "°"
    }

    component Field: TextField {
        Layout.preferredWidth: 150 * page.sf
        font.pixelSize: 14 * page.sf
        selectByMouse: true
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        onActiveFocusChanged: if (typeof KeyboardModel !== "undefined" && KeyboardModel) KeyboardModel.isKeyboardVisible = activeFocus
    }
    component Caption: Label {
        font.pixelSize: 14 * page.sf
    }

    // The basement may be short: the page scrolls rather than cutting its results off.
    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: 12 * page.sf
        clip: true
        contentWidth: width
        contentHeight: content.implicitHeight
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

    ColumnLayout {
        id: content
        width: flick.width
        spacing: 10 * page.sf

        RowLayout {
            spacing: 16 * page.sf
            RadioButton {
                id: greatCircle
                objectName: "greatCircleButton"
                text: qsTr("Great circle")
                checked: true
                font.pixelSize: 14 * page.sf
            }
            RadioButton {
                id: rhumbLine
                objectName: "rhumbLineButton"
                text: qsTr("Rhumb line")
                font.pixelSize: 14 * page.sf
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12 * page.sf

        GroupBox {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: qsTr("Direct problem")
            font.pixelSize: 14 * page.sf
            GridLayout {
                columns: 4
                columnSpacing: 10 * page.sf
                rowSpacing: 6 * page.sf
                Caption { text: qsTr("Latitude, °") }
                Field { id: directLat; objectName: "directLat"; placeholderText: "59.4372" }
                Caption { text: qsTr("Longitude, °") }
                Field { id: directLon; objectName: "directLon"; placeholderText: "24.7453" }
                Caption { text: qsTr("Direction, °") }
                Field { id: directDirection; objectName: "directDirection"; placeholderText: "90" }
                Caption { text: qsTr("Distance, ") + page.distanceUnit }
                Field { id: directDistance; objectName: "directDistance"; placeholderText: "10" }
                Button {
                    objectName: "solveDirectButton"
                    text: qsTr("Calculate")
                    font.pixelSize: 14 * page.sf
                    onClicked: page.solveDirect()
                }
                Caption {
                    id: directResult
                    objectName: "directResult"
                    Layout.columnSpan: 3
                    font.bold: true
                }
            }
        }

        GroupBox {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            title: qsTr("Inverse problem")
            font.pixelSize: 14 * page.sf
            GridLayout {
                columns: 4
                columnSpacing: 10 * page.sf
                rowSpacing: 6 * page.sf
                Caption { text: qsTr("Latitude 1, °") }
                Field { id: inverseLat1; objectName: "inverseLat1"; placeholderText: "59.4372" }
                Caption { text: qsTr("Longitude 1, °") }
                Field { id: inverseLon1; objectName: "inverseLon1"; placeholderText: "24.7453" }
                Caption { text: qsTr("Latitude 2, °") }
                Field { id: inverseLat2; objectName: "inverseLat2"; placeholderText: "60.1699" }
                Caption { text: qsTr("Longitude 2, °") }
                Field { id: inverseLon2; objectName: "inverseLon2"; placeholderText: "24.9384" }
                Button {
                    objectName: "solveInverseButton"
                    text: qsTr("Calculate")
                    font.pixelSize: 14 * page.sf
                    onClicked: page.solveInverse()
                }
                ColumnLayout {
                    Layout.columnSpan: 3
                    Caption { id: inverseDistance; objectName: "inverseDistance"; font.bold: true }
                    Caption { id: inverseDirection1; objectName: "inverseDirection1"; font.bold: true }
                    Caption { id: inverseDirection2; objectName: "inverseDirection2"; font.bold: true }
                }
            }
        }
        }
    }
    }
}
