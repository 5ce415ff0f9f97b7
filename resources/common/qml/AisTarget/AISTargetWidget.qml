import QtQuick 2.15
import "qrc:/common/qml/Components"

// The selected AIS target. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("AIS")
}
