import QtQuick 2.15
import vlm.settings 1.3

// The grounding-check group of the indication bar: the sector switch, the areas indicator and
// the safety-contour and navigational-hazard filter labels (a click on these opens the object
// filter), then the safety depth and the water-level correction in force.
Row {
    id: group

    objectName: "groundCheckIndication"

    readonly property real sf: (typeof sdkView !== "undefined" && sdkView) ? sdkView.sf : 1
    readonly property var theme: typeof styles !== "undefined" ? styles : null
    readonly property var gcSettings: (typeof Settings !== "undefined" && Settings) ? Settings.GroundingCheck : null
    readonly property var ukc: typeof UKCManager !== "undefined" ? UKCManager : null
    readonly property color textColor: theme ? theme.textColor : "black"
    // Bumped when one of the three keys changes, so that the opacities read them again.
    property int revision: 0

    function on(key) { revision; return gcSettings ? gcSettings.getSetting(key) === true : false }
    function openFilter() {
        if (typeof sdkView !== "undefined" && sdkView && typeof sdkView.showBasementWidget === "function") {
            sdkView.showBasementWidget("Settings", true)
        }
        if (typeof SettingsModel !== "undefined" && SettingsModel) {
            SettingsModel.changeNode("GcFilter")
        }
    }
    function depthText(value) { return isNaN(value) ? "N/D" : Number(value).toFixed(1) }

    spacing: 6 * sf
    height: 44 * sf

    Connections {
        target: group.gcSettings
        ignoreUnknownSignals: true
        function onSettingChanged(key, value) {
            if (key === GroundingCheckSettings.DRAW_SECTOR || key === GroundingCheckSettings.FILTER_SAFETY_CONTOUR
                    || key === GroundingCheckSettings.FILTER_NAVIGATIONAL_HAZARDS) {
                group.revision++
            }
        }
    }

    // The sector switch: a small guard-zone fan.
    Canvas {
        id: sectorButton
        objectName: "gcSectorButton"
        width: 32 * group.sf
        height: group.height
        opacity: group.on(GroundingCheckSettings.DRAW_SECTOR) ? 1.0 : 0.5
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.fillStyle = group.textColor
            ctx.beginPath()
            ctx.moveTo(width / 2, height * 0.85)
            ctx.arc(width / 2, height * 0.85, height * 0.65, -Math.PI / 2 - 0.45, -Math.PI / 2 + 0.45)
            ctx.closePath()
            ctx.fill()
        }
        MouseArea {
            anchors.fill: parent
            onClicked: if (group.gcSettings) {
                group.gcSettings.setSetting(GroundingCheckSettings.DRAW_SECTOR,
                                            !group.on(GroundingCheckSettings.DRAW_SECTOR))
            }
        }
    }
    Text {
        objectName: "gcAreasIndicator"
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2693"
        color: group.textColor
        font.pixelSize: 22 * group.sf
        opacity: group.gcSettings && group.gcSettings.specalAreasFullCheck && group.gcSettings.userAreaFullCheck ? 1.0 : 0.5
        MouseArea { anchors.fill: parent; onClicked: group.openFilter() }
    }
    Repeater {
        model: [{ name: "gcSafeCnt", text: "SAFE\nCNT", key: GroundingCheckSettings.FILTER_SAFETY_CONTOUR },
                { name: "gcNavHaz", text: "NAV\nHAZ", key: GroundingCheckSettings.FILTER_NAVIGATIONAL_HAZARDS }]
        Text {
            objectName: modelData.name
            anchors.verticalCenter: parent.verticalCenter
            text: modelData.text
            color: group.textColor
            font.pixelSize: 11 * group.sf
            font.bold: true
            opacity: group.on(modelData.key) ? 1.0 : 0.5
            MouseArea { anchors.fill: parent; onClicked: group.openFilter() }
        }
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "SAFE\nDPTH"
        color: group.textColor
        font.pixelSize: 11 * group.sf
        font.bold: true
    }
    Text {
        objectName: "ukcSafetyDepth"
        anchors.verticalCenter: parent.verticalCenter
        text: group.ukc ? group.depthText(group.ukc.safetyDepth) : "N/D"
        color: group.textColor
        font.pixelSize: 15 * group.sf
    }
    Text {
        objectName: "ukcWaterLevel"
        anchors.verticalCenter: parent.verticalCenter
        text: group.ukc ? group.depthText(group.ukc.waterLevel) : "N/D"
        color: group.textColor
        font.pixelSize: 15 * group.sf
    }
    Rectangle {
        objectName: "ukcSeparator"
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: group.height * 0.7
        color: group.textColor
        visible: group.ukc !== null && group.ukc.ukcEnabled
    }
}
