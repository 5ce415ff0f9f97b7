import QtQuick 2.15

// The software licence document dialog. Its content comes with its own part of the system.
Item {
    visible: false
}
