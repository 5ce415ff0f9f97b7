import QtQuick 2.15
import "qrc:/common/qml/Components"

// The on-screen keyboard. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Keyboard")
    implicitHeight: 300 * sdkView.sf
}
