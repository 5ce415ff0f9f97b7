import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"

// "Alignments. Antenna position": range and bearing adjustment, the antenna's place and the
// blank sectors (none, the first only, or both).
RadarSection {
    id: section

    property var panel: null
    property int blankSectors: 2
    property bool adjustmentsEnabled: true
    // [step, decimals, from, to] of the range adjustment, as the radar module presents it.
    property var presentation: [1, 0, 0, 100]

    function readPresentation() {
        var p = panel ? panel.value(RadarSettings.RadarAdjust_DistancePresentation) : null
        if (p && p.length === 4)
            presentation = p
    }

    title: qsTr("Alignments. Antenna position")
    Component.onCompleted: readPresentation()

    Connections {
        target: section.panel
        function onKeyUpdated(key, value) {
            if (key === RadarSettings.RadarAdjust_DistancePresentation)
                section.readPresentation()
        }
    }

    RadarNumberBox {
        panel: section.panel
        key: RadarSettings.RadarAdjust_Distance
        label: qsTr("Range adjustment")
        stepSize: Number(section.presentation[0])
        decimals: Number(section.presentation[1])
        coarseStep: 10 * Number(section.presentation[0])
        from: Number(section.presentation[2])
        to: Number(section.presentation[3])
        enabled: section.adjustmentsEnabled
    }
    RadarNumberBox {
        panel: section.panel
        key: RadarSettings.RadarAdjust_Angle
        label: qsTr("Bearing adjustment")
        from: -179.9
        to: 180.0
        stepSize: 1
        fineStep: 0.1
        decimals: 1
        enabled: section.adjustmentsEnabled
    }
    Row {
        spacing: 6 * sdkView.sf
        enabled: section.panel.hardwareEnabled && section.adjustmentsEnabled
        Text {
            width: 150 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Radar")
            color: parent.enabled ? styles.textColor : styles.textDisabled
            font.pixelSize: 13 * sdkView.sf
        }
        RadarNumberBox {
            panel: section.panel
            key: RadarSettings.RadarAntennaPos_X
            label: "X"
            from: -500
            to: 500
            stepSize: 0.1
            decimals: 1
        }
        RadarNumberBox {
            panel: section.panel
            key: RadarSettings.RadarAntennaPos_Y
            label: "Y"
            from: -500
            to: 500
            stepSize: 0.1
            decimals: 1
        }
    }
    Text {
        visible: section.blankSectors > 0
        text: qsTr("Blank sector")
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
        font.bold: true
    }
    Grid {
        visible: section.blankSectors > 0
        columns: 4
        spacing: 6 * sdkView.sf
        Text { text: "#"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
        Text { text: ""; font.pixelSize: 13 * sdkView.sf }
        Text { text: qsTr("Start"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
        Text { text: qsTr("Width"); color: styles.textColor; font.pixelSize: 13 * sdkView.sf }

        Text { text: "1"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
        RadarSettingCheck { panel: section.panel; key: RadarSettings.BlankSectorEnable }
        RadarNumberBox {
            panel: section.panel; key: RadarSettings.BlankSectorStart
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
        RadarNumberBox {
            panel: section.panel; key: RadarSettings.BlankSectorWidth
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }

        Text { visible: section.blankSectors > 1; text: "2"; color: styles.textColor; font.pixelSize: 13 * sdkView.sf }
        RadarSettingCheck { visible: section.blankSectors > 1; panel: section.panel; key: RadarSettings.BlankSectorEnable2 }
        RadarNumberBox {
            visible: section.blankSectors > 1
            panel: section.panel; key: RadarSettings.BlankSectorStart2
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
        RadarNumberBox {
            visible: section.blankSectors > 1
            panel: section.panel; key: RadarSettings.BlankSectorWidth2
            from: 0; to: 360; stepSize: 0.1; decimals: 1
        }
    }
}
