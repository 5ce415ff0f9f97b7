import QtQuick 2.15

// The other signs.
KbdSymbols {
    objectName: "kbdSign"
    otherPage: "?123"
    rows: [["[", "]", "{", "}", "#", "%", "^", "*", "+", "="],
           ["_", "\\", "|", "~", "<", ">", "$", "€", "№", "•"],
           [".", ",", "?", "!", "'", "`", "§"]]
}
