import QtQuick 2.15
import QtQuick.Controls 2.15

// The NAVTEX receiver's filters, one set per frequency: the stations and the subjects whose
// messages it takes. Choosing a frequency shows its filter; every click on a box stores the
// boxes of that frequency at once.
Item {
    id: page

    objectName: "navtexFilterPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var model: typeof NavtexModel !== "undefined" ? NavtexModel : null
    readonly property var stationLetters: "ABCDEFGHIJKLMNOPQRSTUVWX".split("")
    readonly property var subjectLetters: "ABCDEFGHIJKL".split("")
    readonly property var subjectTexts: model ? model.subjects() : []

    function subjectLabel(index) {
        var letter = subjectLetters[index]
        if (letter === "I")
            return qsTr("Currently not used (I)")
        return (index < subjectTexts.length ? subjectTexts[index] : "") + " (" + letter + ")"
    }
    function load(frequency) {
        if (!model)
            return
        var filters = model.getFilters(frequency)
        if (filters.length !== 2)
            return
        for (var i = 0; i < stations.count; ++i)
            stations.itemAt(i).checked = filters[0].indexOf(stationLetters[i]) >= 0
        for (var j = 0; j < subjects.count; ++j)
            subjects.itemAt(j).checked = filters[1].indexOf(subjectLetters[j]) >= 0
    }
    function store() {
        if (!model)
            return
        var t = ""
        for (var i = 0; i < stations.count; ++i)
            if (stations.itemAt(i).checked)
                t += stationLetters[i]
        var s = ""
        for (var j = 0; j < subjects.count; ++j)
            if (subjects.itemAt(j).checked)
                s += subjectLetters[j]
        model.setFilters(frequency.currentIndex, t, s)
    }

    Component.onCompleted: load(frequency.currentIndex)

    Flickable {
        anchors.fill: parent
        anchors.margins: 12 * page.sf
        contentHeight: content.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            width: parent.width
            spacing: 8 * page.sf

            Row {
                spacing: 10 * page.sf
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Frequency:")
                    font.pixelSize: 15 * page.sf
                }
                ComboBox {
                    id: frequency
                    objectName: "navtexFilterFrequency"
                    width: 180 * page.sf
                    model: page.model ? page.model.frequencies() : []
                    onActivated: function(index) { page.load(index) }
                }
            }
            Text {
                text: qsTr("Station id:")
                font.pixelSize: 15 * page.sf
                font.bold: true
            }
            Grid {
                columns: 8
                spacing: 4 * page.sf
                Repeater {
                    id: stations
                    model: page.stationLetters
                    CheckBox {
                        objectName: "navtexStation_" + modelData
                        text: modelData
                        font.pixelSize: 14 * page.sf
                        onClicked: page.store()
                    }
                }
            }
            Text {
                text: qsTr("Message type:")
                font.pixelSize: 15 * page.sf
                font.bold: true
            }
            Grid {
                columns: 2
                spacing: 4 * page.sf
                Repeater {
                    id: subjects
                    model: page.subjectLetters
                    CheckBox {
                        objectName: "navtexSubject_" + modelData
                        text: page.subjectLabel(index)
                        font.pixelSize: 14 * page.sf
                        onClicked: page.store()
                    }
                }
            }
        }
    }
}
