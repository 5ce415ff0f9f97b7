import QtQuick 2.15
import "qrc:/common/qml/Components"

// Moves the chart to typed coordinates. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Move to coordinates")
    implicitHeight: 90 * sdkView.sf
}
