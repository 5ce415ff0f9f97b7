import QtQuick 2.15
import "qrc:/common/qml/Components"

// The history of manual updates. Its content comes with its own part of the system.
PendingPage {
    objectName: "manUpdHistoryPage"
    title: qsTr("History")
}
