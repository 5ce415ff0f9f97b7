import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import HelpMethods 1.0
import "qrc:/common/qml/Radar"

// "ARPA Tracker": the tracker's limit and the spots it sees, and its filter block, which
// works only while tracking is on.
RadarSection {
    id: section

    property var panel: null

    title: qsTr("ARPA Tracker")

    HelpMethods { id: units }

    RadarNumberBox {
        panel: section.panel
        key: RadarSettings.ARPA_TargetsLimit
        label: qsTr("Targets limit")
        from: 20
        to: 50
    }
    Text {
        objectName: "arpaSpots"
        text: qsTr("spots") + " " + section.panel.number(RadarSettings.ARPA_DetectedSpotsNum, 0)
        color: styles.textColor
        font.pixelSize: 13 * sdkView.sf
    }
    // Kept for the radar module's sake, not offered.
    RadarSettingCheck {
        panel: section.panel
        key: RadarSettings.ARPA_AllowAisActivationRadiusAsAcqZone
        label: qsTr("use AIS zone")
        visible: false
    }
    Column {
        objectName: "arpaFilterBlock"
        width: parent.width
        spacing: 4 * sdkView.sf
        enabled: section.panel.value(RadarSettings.ARPA_Tracking_ON) === true

        Row {
            spacing: 6 * sdkView.sf
            RadarSettingCheck {
                id: gainAuto
                panel: section.panel
                key: RadarSettings.ARPA_GainAuto
                label: qsTr("auto")
            }
            RadarSettingSlider {
                panel: section.panel
                key: RadarSettings.SW_FilterARPA_Gain
                label: qsTr("ArpaGain")
                enabled: !gainAuto.checked
            }
        }
        Row {
            spacing: 6 * sdkView.sf
            RadarSettingCheck {
                id: seaAuto
                panel: section.panel
                key: RadarSettings.ARPA_SeaAuto
                label: qsTr("auto")
            }
            RadarSettingSlider {
                panel: section.panel
                key: RadarSettings.SW_FilterARPA_Sea
                label: qsTr("ArpaSea")
                enabled: !seaAuto.checked
            }
        }
        RadarSettingCheck {
            panel: section.panel
            key: RadarSettings.SW_FilterARPA_S2S
            label: qsTr("ScanToScan")
        }
        RadarNumberBox {
            panel: section.panel
            key: RadarSettings.SW_FilterARPA_PulseWidth
            label: qsTr("Beam \nwidth") + "," + "\u00B0"
            from: 0
            to: 10
            stepSize: 0.1
            decimals: 1
        }
        RadarNumberBox {
            panel: section.panel
            key: RadarSettings.SW_FilterARPA_TargetLenMax
            label: qsTr("Target \nmax size") + "," + qsTr("m")
            from: 0
            to: 10000
            stepSize: 10
            coarseStep: 100
        }
        RadarSettingCombo {
            panel: section.panel
            key: RadarSettings.SW_FilterShowComponent_id
            label: qsTr("Show\nsignal")
            choices: section.panel.value(RadarSettings.SW_FilterShowComponent_list) || []
        }
        RadarNumberBox {
            objectName: "stcDist"
            panel: section.panel
            key: RadarSettings.SW_FilterPreStcDistNm
            label: qsTr("STC dist.") + " " + units.unitDistanceLabel
            from: units.checkDistanceRead(0.1)
            to: units.checkDistanceRead(20)
            decimals: units.unitDistance ? 2 : 1
            stepSize: units.unitDistance ? 0.01 : 0.1
            toShown: function(nm) { return units.checkDistanceRead(nm) }
            toStored: function(shown) { return units.checkDistanceWrite(shown) }
        }
        RadarNumberBox {
            panel: section.panel
            key: RadarSettings.SW_FilterPreStc
            label: qsTr("STC level")
            from: -75
            to: 75
        }
    }
}
