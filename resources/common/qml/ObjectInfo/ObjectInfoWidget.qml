import QtQuick 2.15
import "qrc:/common/qml/Components"

// The chart object information page. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Object information")
}
