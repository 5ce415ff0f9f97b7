import QtQuick 2.15

// The route channel indication; hidden while no route is monitored. Its content comes with its own part of the system.
Item {
    visible: false
    implicitHeight: 35 * sdkView.sf
}
