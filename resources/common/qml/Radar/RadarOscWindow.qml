import QtQuick 2.15

// The radar oscilloscope window. Its content comes with its own part of the system.
Item {
    visible: false
}
