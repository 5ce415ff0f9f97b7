import QtQuick 2.15
import "qrc:/common/qml/Components"

// The voyage panel under the chart. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Voyage")
    implicitHeight: 90 * sdkView.sf
}
