import QtQuick 2.15
import QtQuick.Controls 2.15
import QtGraphicalEffects 1.0
import WindPaintedItem 1.0
import WindQmlModel 1.0

// The wind: the rose with the own ship and north, the wind arrow, the kind of wind shown, its
// speed in the chosen unit, its direction and the Beaufort force.
Rectangle {
    id: page

    readonly property string title: qsTr("Wind")
    readonly property var model: typeof windModel !== "undefined" ? windModel : null
    readonly property var units: typeof helpMethods !== "undefined" ? helpMethods : null
    readonly property real sf: sdkView.sf
    property double windAngle: 361.0
    property double windSpeed: 9999.0
    property int beaufortScale: -1
    readonly property bool windAvailable: model ? model.windAvailable === true : false

    objectName: "WindWidget"
    color: styles.panelBackground
    implicitHeight: rose.height + 80 * sf

    function isCourseValid(angle) { return angle >= 0 && angle <= 360 }
    // The arrow by force: its picture number from the speed in knots.
    function arrowNumber(knots) {
        var bounds = [0.5, 2, 4, 7, 9, 12, 14, 17, 19, 22, 24, 27, 29, 32]
        var n = 0
        while (n < bounds.length && knots >= bounds[n])
            ++n
        return n
    }
    function speedText() {
        if (windSpeed === 9999.0)
            return qsTr("N/D")
        var shown = units ? units.checkWindSpeedRead(windSpeed) : windSpeed
        return shown.toFixed(1) + " " + (units ? units.unitWindSpeedLabel : qsTr("kn"))
    }
    function readWind() {
        var info = model ? model.windInfo() : []
        if (info.length !== 5) {
            windAngle = 361.0
            windSpeed = 9999.0
            beaufortScale = -1
            return
        }
        windSpeed = Number(info[0])
        windAngle = Number(info[1])
        beaufortScale = Number(info[3])
        var index = types.indexOfValue(Number(info[4]))
        if (index >= 0 && index !== types.currentIndex)
            types.currentIndex = index
        rose.windAngle = Number(info[2])
        rose.windSpeed = windSpeed
        rose.updateData()
    }
    function rebuildTypes() {
        var entries = []
        var names = [qsTr("True"), qsTr("True"), qsTr("Apparent"), qsTr("Calculated")]
        var kinds = [WindQmlModel.WIND_TRUE, WindQmlModel.WIND_MAGNETIC, WindQmlModel.WIND_RELATIVE,
                     WindQmlModel.WIND_THEORETICAL]
        for (var i = 0; i < kinds.length; ++i) {
            if (model && model.isWindTypeAvailable(kinds[i]))
                entries.push({ text: names[i], value: kinds[i] })
        }
        if (entries.length === 0)
            entries.push({ text: qsTr("N/D"), value: 0 })
        rebuilding = true
        types.model = entries
        rebuilding = false
    }
    property bool rebuilding: false

    Component.onCompleted: {
        rebuildTypes()
        readWind()
    }
    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onWindInfoChanged() { page.readWind() }
        function onAvailableWindTypesChanged() { page.rebuildTypes() }
        function onWindAvailableChanged() { if (page.model.windAvailable) page.rebuildTypes() }
    }

    ComboBox {
        id: types
        objectName: "windTypes"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 4 * page.sf
        // The side panel is narrow: the box takes its width, the force goes beneath it.
        anchors.right: parent.right
        font.pixelSize: 12 * page.sf
        visible: page.windAvailable
        textRole: "text"
        valueRole: "value"
        onActivated: if (page.model) page.model.displayWindTypeChanged(currentValue)
        onCurrentIndexChanged: if (!page.rebuilding && page.model && currentIndex >= 0 && model.length > 0
                                   && model[currentIndex].text !== qsTr("N/D"))
                                   page.model.displayWindTypeChanged(model[currentIndex].value)
    }
    Text {
        id: beaufort
        objectName: "windBeaufort"
        anchors.right: parent.right
        anchors.top: types.bottom
        anchors.margins: 4 * page.sf
        visible: page.windAvailable
        text: page.beaufortScale === -1 ? qsTr("N/D") : qsTr("Beaufort") + ":" + page.beaufortScale
        color: styles.textColor
        font.pixelSize: 12 * page.sf
    }
    Item {
        id: roseArea
        anchors.top: beaufort.bottom
        anchors.topMargin: 2 * page.sf
        anchors.horizontalCenter: parent.horizontalCenter
        width: rose.width
        height: rose.height

        WindPaintedItem {
            id: rose
            objectName: "windRose"
            width: page.width - 10 * page.sf
            height: width
            nordAngle: page.model ? page.model.nordAngle : 361.0
            windAvailable: page.windAvailable
            circleInnerColor: styles.windVesselColor
            vesselBackgroundColor: styles.windVesselColor
            circleBorderColor: Qt.darker(styles.windVesselColor, 1.6)
            vesselBorderColor: Qt.darker(styles.windVesselColor, 1.6)
        }
        Item {
            id: arrowHolder
            objectName: "windArrow"
            anchors.fill: rose
            visible: page.windAngle !== 361.0 && page.windSpeed !== 9999.0 && page.windAvailable
            rotation: rose.windAngle
            Image {
                id: arrow
                anchors.top: parent.top
                anchors.horizontalCenter: parent.horizontalCenter
                height: rose.height * 0.28
                width: height
                source: "qrc:/common/icons/Weather/arrow" + page.arrowNumber(page.windSpeed) + ".png"
                visible: false
            }
            ColorOverlay {
                anchors.fill: arrow
                source: arrow
                color: styles.windVesselColor
            }
        }
    }
    Text {
        objectName: "windSpeed"
        anchors.left: parent.left
        anchors.top: roseArea.bottom
        anchors.margins: 8 * page.sf
        visible: page.windAvailable
        text: page.speedText()
        color: styles.textColor
        font.pixelSize: 15 * page.sf
    }
    Text {
        objectName: "windDirection"
        anchors.right: parent.right
        anchors.top: roseArea.bottom
        anchors.margins: 8 * page.sf
        visible: page.windAvailable
        text: page.isCourseValid(page.windAngle) ? page.windAngle.toFixed(1) + "°" : qsTr("N/D")
        color: styles.textColor
        font.pixelSize: 15 * page.sf
    }
}
