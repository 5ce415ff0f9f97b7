import QtQuick 2.15

// The NAVTEX message window. Its content comes with its own part of the system.
Item {
    visible: false
}
