import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3
import "qrc:/common/qml/Components/Dialogs"

// The parameters of a search pattern, its commence point or area, and the generation of the
// search route.
Item {
    id: panel
    property var model: null
    // The window's styles, for the dialogs, whose own property of that name would hide them.
    readonly property var theme: styles

    readonly property bool km: sdkView.ecsSettings
                               && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    readonly property bool knots: !sdkView.ecsSettings
                                  || Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_VESSEL_SPEED)) === 1
    readonly property bool parallel: patternBox.currentIndex === 2
    readonly property bool editingArea: model !== null && model.state === 2

    function number(text) { return Number(String(text).replace(",", ".")) }
    function showCommence() {
        if (!model)
            return
        latEdit.text = model.commencePoint.latitude.toFixed(6)
        lonEdit.text = model.commencePoint.longitude.toFixed(6)
    }
    // The eight values in the order the model takes them: radius and width in NM, bearing,
    // speed in knots, side, LAT, LON, pattern.
    function values() {
        var toNm = km ? 1 / 1.852 : 1
        var toKnots = knots ? 1 : 1 / 1.852
        return [number(radiusEdit.text) * toNm, number(widthEdit.text) * toNm, number(bearingEdit.text),
                number(speedEdit.text) * toKnots, sideBox.currentIndex, number(latEdit.text), number(lonEdit.text),
                patternBox.currentIndex]
    }
    function generate() {
        if (!model)
            return
        var answer = model.btnGenerateRouteClicked(values())
        if (answer.length !== 2)
            return
        if (answer[0] === 0) {
            createdDialog.title = qsTr("Route") + " " + answer[1] + " " + qsTr("created successfully")
            createdDialog.open()
        } else if (answer[0] === 1) {
            failedDialog.title = qsTr("Failed to generate route.\nGeometry of route doesn’t allow turning\nwith defined radius of turn circle")
            failedDialog.open()
        } else {
            failedDialog.title = qsTr("Failed to generate route.\nInternal error")
            failedDialog.open()
        }
    }

    Component.onCompleted: showCommence()
    Connections {
        target: panel.model
        function onCommencePointChanged() { panel.showCommence() }
    }

    // Side by side in groups: the basement is low.
    Row {
        id: groups
        anchors.left: parent.left
        anchors.top: parent.top
        spacing: 24 * sdkView.sf
        enabled: !panel.editingArea

        GridLayout {
            columns: 3
            columnSpacing: 8 * sdkView.sf
            rowSpacing: 4 * sdkView.sf

            Label { text: qsTr("Pattern:"); color: styles.textColor }
            ComboBox {
                id: patternBox
                objectName: "sarPattern"
                model: [qsTr("Square"), qsTr("Sector"), qsTr("Parallel track")]
                Layout.columnSpan: 2
            }
            Label { text: qsTr("Search radius:"); color: styles.textColor; visible: !panel.parallel }
            TextField {
                id: radiusEdit
                objectName: "sarRadius"
                visible: !panel.parallel
                text: "0.1"
                validator: DoubleValidator { bottom: 0.1; top: panel.km ? 1852.0 : 1000.0; decimals: 1 }
            }
            Label { text: panel.km ? qsTr("km") : qsTr("NM"); color: styles.textColor; visible: !panel.parallel }
            Label { text: qsTr("Search wdth:"); color: styles.textColor }
            TextField {
                id: widthEdit
                objectName: "sarWidth"
                text: "0.1"
                validator: DoubleValidator { bottom: 0.1; top: panel.km ? 1852.0 : 1000.0; decimals: 1 }
            }
            Label { text: panel.km ? qsTr("km") : qsTr("NM"); color: styles.textColor }
        }

        GridLayout {
            columns: 4
            columnSpacing: 8 * sdkView.sf
            rowSpacing: 4 * sdkView.sf

            Label { text: qsTr("Pattern parameters:"); color: styles.textColor; font.bold: true; Layout.columnSpan: 4 }
            Label { text: qsTr("Leg bearing:"); color: styles.textColor; visible: !panel.parallel }
            TextField {
                id: bearingEdit
                objectName: "sarBearing"
                visible: !panel.parallel
                text: "0.0"
                validator: DoubleValidator { bottom: 0; top: 360; decimals: 1 }
            }
            Label { text: "°"; color: styles.textColor; visible: !panel.parallel; Layout.columnSpan: 2 }
            Label { text: qsTr("Speed:"); color: styles.textColor }
            TextField {
                id: speedEdit
                objectName: "sarSpeed"
                text: "0.1"
                validator: DoubleValidator { bottom: 0.1; top: panel.knots ? 1000.0 : 1852.0; decimals: 1 }
            }
            Label { text: panel.knots ? qsTr("kn") : qsTr("km/h"); color: styles.textColor }
            Button {
                objectName: "sarVeco"
                text: qsTr("Veco")
                onClicked: {
                    if (!panel.model)
                        return
                    var speed = panel.model.getSpeedFromOwnship()
                    speedEdit.text = (panel.knots ? speed : speed * 1.852).toFixed(1)
                }
            }
            Label { text: qsTr("Side:"); color: styles.textColor }
            ComboBox {
                id: sideBox
                objectName: "sarSide"
                model: [qsTr("Right"), qsTr("Left")]
                Layout.columnSpan: 3
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: 8 * sdkView.sf
            rowSpacing: 4 * sdkView.sf
            visible: !panel.parallel

            Label { text: qsTr("Commence search point:"); color: styles.textColor; font.bold: true; Layout.columnSpan: 2 }
            Label { text: qsTr("LAT:"); color: styles.textColor }
            TextField { id: latEdit; objectName: "sarLat" }
            Label { text: qsTr("LON:"); color: styles.textColor }
            TextField { id: lonEdit; objectName: "sarLon" }
            Row {
                Layout.columnSpan: 2
                spacing: 6 * sdkView.sf
                Button {
                    objectName: "sarFromOwnship"
                    text: qsTr("From ownship")
                    onClicked: if (panel.model) panel.model.setCommenceFromOwnship()
                }
                Button {
                    objectName: "sarFromPob"
                    text: qsTr("From POB")
                    enabled: panel.model !== null && panel.model.isMOBActive === true
                    onClicked: panel.model.setCommenceFromMOB()
                }
                Button {
                    objectName: "sarFromCursor"
                    text: qsTr("From cursor")
                    highlighted: panel.model !== null && panel.model.state === 1
                    onClicked: {
                        if (!panel.model)
                            return
                        panel.model.setActiveState(panel.model.state === 1 ? 0 : 1)
                    }
                }
            }
        }

        Column {
            spacing: 6 * sdkView.sf
            Button {
                objectName: "sarSelectArea"
                visible: panel.parallel
                text: qsTr("Select area")
                onClicked: if (panel.model) panel.model.setActiveState(2)
            }
            Button {
                objectName: "sarGenerate"
                text: qsTr("Generate route")
                onClicked: panel.generate()
            }
        }
    }

    // The area is being drawn on the chart: only these three act meanwhile.
    Rectangle {
        objectName: "sarAreaDialog"
        visible: panel.editingArea
        anchors.left: groups.right
        anchors.leftMargin: 16 * sdkView.sf
        anchors.top: parent.top
        width: areaColumn.implicitWidth + 16 * sdkView.sf
        height: areaColumn.implicitHeight + 16 * sdkView.sf
        color: styles.panelBackground
        border.color: styles.buttonBorder
        Column {
            id: areaColumn
            anchors.centerIn: parent
            spacing: 6 * sdkView.sf
            Label { text: qsTr("Select area from chart"); color: styles.textColor; font.bold: true }
            Row {
                spacing: 6 * sdkView.sf
                Button { objectName: "sarAreaClear"; text: qsTr("Clear"); onClicked: panel.model.clearSearchArea() }
                Button { objectName: "sarAreaApply"; text: qsTr("Apply"); onClicked: panel.model.saveEditSearchArea() }
                Button { objectName: "sarAreaCancel"; text: qsTr("Cancel"); onClicked: panel.model.cancelEditSearchArea() }
            }
        }
    }

    SimpleDialog {
        id: createdDialog
        objectName: "sarCreatedDialog"
        parent: sdkView.contentItem ? sdkView.contentItem : panel
        sf: sdkView.sf
        styles: panel.theme
        applyText: qsTr("Open routes")
        cancelText: qsTr("Ok")
        onApplied: {
            close()
            sdkView.showBasementWidget("Routes", true)
        }
    }
    SimpleDialog {
        id: failedDialog
        objectName: "sarFailedDialog"
        parent: sdkView.contentItem ? sdkView.contentItem : panel
        sf: sdkView.sf
        styles: panel.theme
        applyText: qsTr("Ok")
        cancelVisible: false
        onApplied: close()
    }
}
