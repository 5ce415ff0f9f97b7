import QtQuick 2.15

// English letters.
KbdLetters {
    objectName: "kbdEng"
    rows: [["q", "w", "e", "r", "t", "y", "u", "i", "o", "p"],
           ["a", "s", "d", "f", "g", "h", "j", "k", "l"],
           ["z", "x", "c", "v", "b", "n", "m", ",", "."]]
}
