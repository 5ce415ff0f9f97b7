import QtQuick 2.15
import "qrc:/common/qml/Components"

// The navigation data. Its content comes with its own part of the system.
PendingPage {
    title: qsTr("Nav. data")
    implicitHeight: 160 * sdkView.sf
    property bool showDate: true
    property bool showDataChooser: true
    property bool reverseData: false
}
