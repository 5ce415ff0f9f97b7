import QtQuick 2.15
import "qrc:/common/qml/Components"

// The alert list page. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Alerts")
}
