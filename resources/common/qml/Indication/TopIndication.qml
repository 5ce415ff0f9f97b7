import QtQuick 2.15
import "qrc:/common/qml/Components"

// The indication bar over the chart. Its content comes with its own part of the system.
PendingPage {
    implicitHeight: 44 * sdkView.sf
}
