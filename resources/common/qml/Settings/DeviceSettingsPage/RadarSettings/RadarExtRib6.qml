import QtQuick 2.15
import "qrc:/common/qml/Radars/Expert/Handlers/Rib6"

// The settings page of a RIB-6 radar: its expert pages in the shared frame.
RadarSettingsFrame {
    id: page

    objectName: "radarExtRib6"

    HandlerRib6 { width: parent ? parent.width : 0 }
    RadarArpaSection { panel: page }
}
