import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/LogbookWidget/Components"

// The lines of position of one logged observation, shown over the observations page.
Rectangle {
    id: lopsPage

    readonly property var lopsModel: typeof LogbookLOPsModel !== "undefined" ? LogbookLOPsModel : null
    readonly property bool km: sdkView.ecsSettings
                               && Number(sdkView.ecsSettings.getSetting(EcsSettings.UNITS_DISTANCE)) !== 0
    // The record's marker of a value that is not part of the line.
    readonly property real noValue: 2.2250738585072014e-308
    // The record holds nautical miles.
    function distanceText(value) {
        var nm = Number(value)
        if (value === undefined || nm === noValue || !isFinite(nm))
            return qsTr("N/D")
        return (km ? nm * 1.852 : nm).toFixed(2)
    }
    function bearingText(value) {
        var degrees = Number(value)
        if (value === undefined || degrees === -1 || degrees === noValue || !isFinite(degrees))
            return qsTr("N/D")
        return degrees.toFixed(1)
    }

    objectName: "LogbookLOPsPage"
    color: styles.panelBackground

    LogbookTable {
        objectName: "LogbookLOPsTable"
        anchors.fill: parent
        sectionRole: ""
        model: lopsPage.lopsModel
        LogbookTableColumn { title: "Date"; role: "dateTimeRole"; width: 150 * sdkView.sf; firstColumn: true }
        LogbookTableColumn { title: "Sensor"; role: "sensorNameRole"; width: 110 * sdkView.sf }
        LogbookTableColumn { title: "Type"; role: "typeRole"; width: 150 * sdkView.sf }
        LogbookTableColumn {
            title: "Distance" + " (" + (lopsPage.km ? "km" : "NM") + ")"; role: "distanceRole"; width: 100 * sdkView.sf
            delegate: Text { text: lopsPage.distanceText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn {
            title: "Bearing (°)"; role: "bearingRole"; width: 100 * sdkView.sf
            delegate: Text { text: lopsPage.bearingText(styleData.value); color: styles.textColor; font.pixelSize: 14 * sdkView.sf; verticalAlignment: Text.AlignVCenter }
        }
        LogbookTableColumn { title: "ENC"; role: "encRole"; width: 260 * sdkView.sf }
        LogbookTableColumn { title: "Ref. point name"; role: "markRole"; width: 130 * sdkView.sf }
        LogbookTableColumn { title: "Ref. point LAT"; role: "markLatRole"; width: 110 * sdkView.sf }
        LogbookTableColumn { title: "Ref. point LON"; role: "markLonRole"; width: 110 * sdkView.sf }
    }
}
