import QtQuick 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Radar"
import "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings"

// The RIB-6 handler's expert settings: the master switch, the channel reports and the
// synchronisation and video pages.
Rib6Page {
    id: page

    objectName: "handlerRib6"

    onKeyUpdated: function(key, value) {
        if (!model)
            return
        if (key === RadarSettings.VideoChannelDiagnosticReport)
            videoReport.text = model.getFullVideoInfo()
        else if (key === RadarSettings.ControlChannelDiagnosticReport)
            controlReport.text = model.getFullChannelDiagInfo()
    }

    RadarSection {
        title: qsTr("RIB-6")
        expanded: true

        RadarSettingCheck { panel: page; key: RadarSettings.HW_Master; label: qsTr("Master") }
        RadarReportLabel { id: videoReport; title: qsTr("Video channel") }
        RadarReportLabel { id: controlReport; title: qsTr("Control channel") }
    }
    Rib6_circuit { width: parent.width }
    Rib6_adc { width: parent.width }
    Rib6_monitor { width: parent.width }
}
