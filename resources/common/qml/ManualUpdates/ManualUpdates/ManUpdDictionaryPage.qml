import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The object classes to draw, by theme: an accordion of the dictionary's themes, each with one
// button per class, all of a theme as wide as its widest. "Back" only in manual-update mode.
Rectangle {
    id: page
    objectName: "manUpdDictionaryPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var dictionaryModel: typeof ManualUpdatesDictionaryModel !== "undefined" ? ManualUpdatesDictionaryModel : null
    readonly property var objectEditor: typeof ManualUpdatesObjectEditorModel !== "undefined" ? ManualUpdatesObjectEditorModel : null
    property var dictionary: ({})
    property var themes: []
    property string openTheme: ""

    signal classChosen(string theme, string className)
    signal backRequested()

    function reload() {
        dictionary = dictionaryModel ? dictionaryModel.getDictionary() : ({})
        themes = Object.keys(dictionary)
    }
    function choose(theme, className) {
        if (objectEditor && objectEditor.loadObjectTemplate)
            objectEditor.loadObjectTemplate(theme, className)
        classChosen(theme, className)
    }

    color: "#1b2733"
    Component.onCompleted: {
        if (dictionaryModel)
            dictionaryModel.asyncLoadDictionary(false)
    }

    // The font and padding of a class button, for measuring.
    Button {
        id: probe
        visible: false
        text: ""
    }
    FontMetrics {
        id: probeMetrics
        font: probe.font
    }

    Connections {
        target: page.dictionaryModel
        function onDictionaryLoaded() { page.reload() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10 * page.sf
        spacing: 8 * page.sf

        Flickable {
            objectName: "dictionaryPage.themes"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: sections.implicitHeight
            ColumnLayout {
                id: sections
                width: parent.width
                spacing: 4 * page.sf
                Repeater {
                    model: page.themes
                    delegate: ColumnLayout {
                        id: section
                        readonly property string theme: modelData
                        readonly property var classes: page.dictionary[modelData] || []
                        readonly property bool open: page.openTheme === theme
                        // Every class button of the theme is as wide as the widest text.
                        readonly property real widest: {
                            var w = 0
                            for (var i = 0; i < classes.length; ++i)
                                w = Math.max(w, probeMetrics.advanceWidth(classes[i]))
                            return Math.ceil(w) + probe.leftPadding + probe.rightPadding
                        }
                        Layout.fillWidth: true
                        Button {
                            objectName: "theme_" + section.theme
                            Layout.fillWidth: true
                            text: (section.open ? "\u25BE " : "\u25B8 ") + section.theme
                            onClicked: page.openTheme = section.open ? "" : section.theme
                        }
                        Flow {
                            Layout.fillWidth: true
                            Layout.leftMargin: 16 * page.sf
                            visible: section.open
                            spacing: 6 * page.sf
                            Repeater {
                                model: section.classes
                                delegate: Button {
                                    objectName: "class_" + section.theme + "_" + modelData
                                    text: modelData
                                    width: section.widest
                                    onClicked: page.choose(section.theme, modelData)
                                }
                            }
                        }
                    }
                }
            }
        }

        Button {
            objectName: "dictionaryPage.back"
            Layout.alignment: Qt.AlignRight
            visible: page.dictionaryModel !== null && page.dictionaryModel.isMU
            text: qsTr("Back")
            onClicked: {
                if (StackView.view)
                    StackView.view.pop()
                page.backRequested()
            }
        }
    }
}
