import QtQuick 2.15

// The settings page of the RTE radar.
RadarSettingsFrame {
    id: page

    objectName: "radarSettingsRTE"
    masterVisible: false

    RadarPrimarySection { panel: page }
    RadarAlignmentSection { panel: page }
    RadarMonitorSection { panel: page }
    RadarArpaSection { panel: page }
}
