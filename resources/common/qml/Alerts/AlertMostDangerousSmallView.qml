import QtQuick 2.15
import "qrc:/common/qml/Components"

// The most dangerous alert at the top of the side panel. Its content comes with its own part of the system.
PendingPage {
    implicitHeight: 40 * sdkView.sf
}
