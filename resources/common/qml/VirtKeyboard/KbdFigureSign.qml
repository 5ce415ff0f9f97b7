import QtQuick 2.15

// Figures and the common signs.
KbdSymbols {
    objectName: "kbdFigureSign"
    otherPage: "=/<"
    rows: [["1", "2", "3", "4", "5", "6", "7", "8", "9", "0"],
           ["-", "/", ":", ";", "(", ")", "°", "&", "@", "\""],
           [".", ",", "?", "!", "'", "+", "*", "#", "%"]]
}
