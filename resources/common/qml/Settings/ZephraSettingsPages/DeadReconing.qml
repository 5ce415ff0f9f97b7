import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import HelpMethods 1.0
import ApplicationType 1.0

// Manual position, course and speed through water, the drift and the corrections, passed to
// the sensor manager through the dead-reckoning model. While a manual switch is off its fields
// follow the received values. On a console that is not the master the page is covered.
Item {
    id: page

    objectName: "deadReckoningPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var dr: typeof DeadReconingModel !== "undefined" ? DeadReconingModel : null
    readonly property var masterSlave: typeof MasterSlaveHandler !== "undefined" ? MasterSlaveHandler : null
    // Without the master/slave handler this console is taken as the master.
    readonly property bool isMaster: masterSlave ? masterSlave.isMaster === true : true
    property bool loading: false
    readonly property int edition: (typeof Gui !== "undefined" && Gui) ? Gui.getApplicationType() : ApplicationType.Tarne_Plover

    // Opens the observation page in the main window's basement; the page loaded alone has none.
    function openObservation() {
        if (typeof sdkView !== "undefined" && sdkView)
            sdkView.showBasementWidget("ObservationWidget")
    }

    // Speeds through water and their correction are shown in the chosen vessel-speed unit and
    // passed on in knots; the drift speed stays in knots.
    HelpMethods { id: units }
    function speedText(kn) { return units.checkVesselSpeedRead(kn).toFixed(1) }

    function read() {
        if (!dr)
            return
        loading = true
        var p = dr.getManualParameters()
        if (p.length === 11) {
            positionSwitch.checked = p[0]
            latField.text = Number(p[1]).toFixed(5)
            lonField.text = Number(p[2]).toFixed(5)
            courseSwitch.checked = p[3]
            courseField.text = Number(p[4]).toFixed(1)
            speedSwitch.checked = p[5]
            speedField.text = speedText(p[6])
            driftSwitch.checked = p[7]
            driftSpeedField.text = Number(p[8]).toFixed(1)
            driftCourseField.text = Number(p[9]).toFixed(1)
            driftTimeField.text = Number(p[10]).toFixed(1)
        }
        var c = dr.getCorrections()
        if (c.length === 4) {
            latCorrField.text = Number(c[0]).toFixed(3)
            lonCorrField.text = Number(c[1]).toFixed(3)
            hdgCorrField.text = Number(c[2]).toFixed(1)
            speedCorrField.text = speedText(c[3])
        }
        loading = false
    }
    function number(field, low, high) {
        var v = Number(field.text)
        return isNaN(v) ? low : Math.min(high, Math.max(low, v))
    }
    function sendPosition() {
        if (dr && !loading)
            dr.setManualPosition(number(latField, -90, 90), number(lonField, -180, 180), positionSwitch.checked)
    }
    function sendCourse() {
        if (dr && !loading)
            dr.setManualHeading(number(courseField, 0, 359.9), courseSwitch.checked)
    }
    function sendSpeed() {
        if (dr && !loading)
            dr.setManualSTW(units.checkVesselSpeedWrite(number(speedField, 0, 999)), speedSwitch.checked)
    }
    function sendDrift() {
        if (dr && !loading)
            dr.setDriftData(number(driftSpeedField, 0, 9), number(driftCourseField, 0, 359.9),
                            number(driftTimeField, 0, 3), driftSwitch.checked)
    }

    Component.onCompleted: read()

    Connections {
        target: page.dr
        ignoreUnknownSignals: true
        function onPositionReceived(lat, lon) {
            if (!positionSwitch.checked) {
                latField.text = lat.toFixed(5)
                lonField.text = lon.toFixed(5)
            }
        }
        function onCourseReceived(course) {
            if (!courseSwitch.checked)
                courseField.text = course.toFixed(1)
        }
        function onSpeedRecetived(speed) {
            if (!speedSwitch.checked)
                speedField.text = page.speedText(speed)
        }
        function onDriftDisabled() {
            page.loading = true
            driftSwitch.checked = false
            page.loading = false
        }
    }

    GridLayout {
        enabled: page.isMaster
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 16 * page.sf
        columns: 4
        columnSpacing: 10 * page.sf
        rowSpacing: 8 * page.sf

        Switch { id: positionSwitch; objectName: "drPositionSwitch"; text: qsTr("Manual position"); onToggled: page.sendPosition() }
        TextField { id: latField; objectName: "drLat"; enabled: positionSwitch.checked; placeholderText: qsTr("Lat") }
        TextField { id: lonField; objectName: "drLon"; enabled: positionSwitch.checked; placeholderText: qsTr("Lon") }
        Button { objectName: "drApply"; text: qsTr("Apply"); enabled: positionSwitch.checked; onClicked: page.sendPosition() }

        Switch { id: courseSwitch; objectName: "drCourseSwitch"; text: qsTr("Manual course"); onToggled: page.sendCourse() }
        TextField { id: courseField; objectName: "drCourse"; enabled: courseSwitch.checked; onEditingFinished: page.sendCourse() }
        Label { text: "°" }
        Item { width: 1; height: 1 }

        Switch { id: speedSwitch; objectName: "drSpeedSwitch"; text: qsTr("Manual STW"); onToggled: page.sendSpeed() }
        TextField { id: speedField; objectName: "drSpeed"; enabled: speedSwitch.checked; onEditingFinished: page.sendSpeed() }
        Label { objectName: "drSpeedUnit"; text: units.unitVesselSpeedLabel }
        Item { width: 1; height: 1 }

        Switch { id: driftSwitch; objectName: "drDriftSwitch"; text: qsTr("Drift"); onToggled: page.sendDrift() }
        TextField { id: driftSpeedField; objectName: "drDriftSpeed"; enabled: driftSwitch.checked; onEditingFinished: page.sendDrift() }
        TextField { id: driftCourseField; objectName: "drDriftCourse"; enabled: driftSwitch.checked; onEditingFinished: page.sendDrift() }
        TextField { id: driftTimeField; objectName: "drDriftTime"; enabled: driftSwitch.checked; onEditingFinished: page.sendDrift() }

        Label { text: qsTr("Corrections") }
        TextField {
            id: latCorrField
            objectName: "drLatCorrection"
            onEditingFinished: if (page.dr) page.dr.setPositionCorrection(page.number(latCorrField, -85, 85), page.number(lonCorrField, -180, 180))
        }
        TextField {
            id: lonCorrField
            objectName: "drLonCorrection"
            onEditingFinished: if (page.dr) page.dr.setPositionCorrection(page.number(latCorrField, -85, 85), page.number(lonCorrField, -180, 180))
        }
        Item { width: 1; height: 1 }
        Label { text: qsTr("Course, speed") }
        TextField {
            id: hdgCorrField
            objectName: "drHdgCorrection"
            onEditingFinished: if (page.dr) page.dr.setHDGCorrection(page.number(hdgCorrField, -180, 180))
        }
        TextField {
            id: speedCorrField
            objectName: "drSpeedCorrection"
            onEditingFinished: if (page.dr) page.dr.setSpeedCorrection(units.checkVesselSpeedWrite(page.number(speedCorrField, -999, 999)))
        }
        Item { width: 1; height: 1 }

        // A fix by bearings and distances to charted objects; not offered in the Lark edition.
        Button {
            objectName: "drManualObservation"
            text: qsTr("Manual observation")
            visible: page.edition !== ApplicationType.Tarne_Lark
            onClicked: page.openObservation()
        }
    }

    Rectangle {
        objectName: "drNotMaster"
        anchors.fill: parent
        visible: !page.isMaster
        color: "#80000000"
        MouseArea { anchors.fill: parent }
        Label {
            anchors.centerIn: parent
            text: qsTr("Use Master ECDIS for DR settings")
            color: "white"
            font.pixelSize: 18 * page.sf
        }
    }
}
