import QtQuick 2.15
import "qrc:/common/qml/Components"

// The user markers page. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Markers")
}
