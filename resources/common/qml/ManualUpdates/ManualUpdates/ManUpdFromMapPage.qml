import QtQuick 2.15
import "qrc:/common/qml/Components"

// The manual updates picked on the chart. Its content comes with the history.
PendingPage {
    objectName: "manUpdFromMapPage"
    title: qsTr("From ENC")
}
