import QtQuick 2.15

// The azimuth circle of radar mode. Its content comes with its own part of the system.
Item {
    visible: false
}
