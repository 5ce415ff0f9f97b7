import QtQuick 2.15
import "qrc:/common/qml/Components"

// The radar page. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Radar")
}
