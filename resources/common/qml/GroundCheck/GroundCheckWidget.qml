import QtQuick 2.15
import "qrc:/common/qml/Components"

// The grounding-check indication. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Grounding check")
    implicitHeight: 35 * sdkView.sf
}
