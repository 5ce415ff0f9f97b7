import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3
import "qrc:/common/qml/Components"

// What the chart shows: the display preset with saving and deleting, the display groups of the
// main chart by section, the tree editor of every group, the submerged-obstacle and date
// settings, and the chart viewing date.
Item {
    id: page

    objectName: "chartObjectsPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var objects: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    readonly property var chart: (typeof Settings !== "undefined" && Settings) ? Settings.Chart : null
    readonly property var standardNames: [qsTr("Base"), qsTr("Standard"), qsTr("Full")]
    property var presets: []
    property var editable: []
    property string shownPreset: ""
    readonly property bool standardShown: standardNames.indexOf(shownPreset) >= 0
    readonly property bool canEdit: editable.indexOf(shownPreset) >= 0
    readonly property bool modalOpen: overwriteDialog.visible || newPresetDialog.visible || deleteDialog.visible
                                      || dayCalendar.visible || periodCalendar.visible
    // The chart viewing date: its kind (0 current date, 1 a set date, 2 a range) and the texts
    // of the date fields.
    property int viewType: 0
    property string viewingDate: ""
    property string viewingPeriod: ""
    property bool editorOpen: false
    // One mark per group string, read from the main scene.
    property var marks: ({})

    readonly property var sections: [
        { title: qsTr("Standard"), std: true, rows: [
            { label: qsTr("Overscale indication"), group: "viewing_group.21040" },
            { label: qsTr("Chart scale boundaries"), group: "viewing_group.21030" },
            { label: qsTr("Unknown"), group: "viewing_group.21010" } ] },
        { title: qsTr("Text"), std: false, rows: [
            { label: qsTr("Important text"), group: "texts.11" },
            { label: qsTr("Names"), group: "texts.26;texts.21;texts.29" },
            { label: qsTr("Light description"), group: "texts.23" },
            { label: qsTr("All other text"), group: "texts.25;texts.27;texts.28;texts.30" },
            { label: qsTr("Mariner's notes"), group: "texts.50" },
            { label: qsTr("Route leg bearing"), group: "texts.51" } ] },
        { title: qsTr("Additional"), std: false, rows: [
            { label: qsTr("Accuracy"), group: "viewing_group.31010;viewing_group.31011" },
            { label: qsTr("Highlight info"), group: "viewing_group.31030" },
            { label: qsTr("Highlight document"), group: "viewing_group.31033;viewing_group.31031;viewing_group.31032" },
            { label: qsTr("Contour labels"), group: "viewing_group.33022" },
            { label: qsTr("Depth contour"), group: "viewing_group.33020" },
            { label: qsTr("Safety contour labels"), group: "viewing_group.33021" },
            { label: qsTr("Spot soundings"), group: "viewing_group.33010" },
            { label: qsTr("Seabed"), group: "viewing_group.34010;viewing_group.34020;viewing_group.33040" },
            { label: qsTr("Cables, pipelines"), group: "viewing_group.34070" },
            { label: qsTr("Port features"), group: "viewing_group.32400;viewing_group.32410;viewing_group.32440" },
            { label: qsTr("Magnetic variation"), group: "viewing_group.31080" },
            { label: qsTr("Administrative areas"), group: "viewing_group.36000;viewing_group.36010;viewing_group.36020;viewing_group.36040;viewing_group.36050" } ] },
        { title: qsTr("AIO"), std: false, rows: [
            { label: qsTr("AIO Notices"), group: "viewing_group.101000" },
            { label: qsTr("AIO No Information Notice"), group: "viewing_group.101010" },
            { label: qsTr("AIO Temporary Notice"), group: "viewing_group.101020" },
            { label: qsTr("AIO Preliminary Notice"), group: "viewing_group.101030" },
            { label: qsTr("AIO ENC Preliminary Notice"), group: "viewing_group.101040" } ] }
    ]

    function readPresets() {
        presets = objects ? objects.getPresetsList() : []
        editable = objects ? objects.getEditableChartObjectsPresetsList() : []
        shownPreset = objects ? objects.getCurrentPreset() : ""
        presetBox.currentIndex = presets.indexOf(shownPreset)
    }
    function refreshMarks() {
        if (!objects)
            return
        objects.fillDisplayGroupsTrees()
        var next = {}
        for (var s = 0; s < sections.length; ++s) {
            for (var r = 0; r < sections[s].rows.length; ++r) {
                var group = sections[s].rows[r].group
                next[group] = objects.isDisplayGroupVisible(group) === true
            }
        }
        marks = next
    }
    function sectionEnabled(section) {
        return !(section.title === qsTr("Standard") || section.title === qsTr("Additional")) || !standardShown
    }
    function save(name) {
        if (presets.indexOf(name) >= 0) {
            overwriteDialog.name = name
            overwriteDialog.visible = true
            return
        }
        doSave(name)
    }
    function doSave(name) {
        var saved = chart !== null && chart.savePreset(name)
        info.show(saved ? qsTr("Dispaly mode preset saved") : qsTr("Error: can't save display mode preset"))
        readPresets()
        refreshMarks()
    }
    function settingText(key) {
        var value = chart !== null ? chart.getSetting(key) : undefined
        return value !== undefined && value !== null ? String(value) : ""
    }
    // Reads the viewing date settings. An empty date reads as today: a set date is then also
    // stored, a range with either end empty shows today at both.
    function readViewingDates() {
        if (chart === null || typeof ChartSettings === "undefined")
            return
        viewType = Number(chart.getSetting(ChartSettings.CHART_OBJECTS_VIEW_TYPE))
        var today = Qt.formatDate(new Date(), "dd.MM.yyyy")
        var day = settingText(ChartSettings.CHART_OBJECTS_VIEWING_DATE)
        if (day === "") {
            day = today
            if (viewType === 1)
                chart.setSetting(ChartSettings.CHART_OBJECTS_VIEWING_DATE, day)
        }
        viewingDate = day
        var start = settingText(ChartSettings.CHART_OBJECTS_START_VIEWING_DATE)
        var end = settingText(ChartSettings.CHART_OBJECTS_END_VIEWING_DATE)
        if (start === "" || end === "") {
            start = today
            end = today
        }
        viewingPeriod = start + " - " + end
    }
    // A picked range "start - end" is split at "-": the start loses its last character, the
    // end its first.
    function storeViewingPeriod(text) {
        var parts = String(text).split("-")
        if (parts.length !== 2 || chart === null)
            return
        chart.setSetting(ChartSettings.CHART_OBJECTS_START_VIEWING_DATE, parts[0].slice(0, -1))
        chart.setSetting(ChartSettings.CHART_OBJECTS_END_VIEWING_DATE, parts[1].slice(1))
    }

    Component.onCompleted: {
        readPresets()
        refreshMarks()
        readViewingDates()
    }
    Component.onDestruction: {
        if (objects) {
            if (editorOpen)
                objects.btnCancelEditingDisplayGroupsClicked()
            objects.clearDisplayGroupsTrees()
        }
    }

    Connections {
        target: page.objects
        ignoreUnknownSignals: true
        function onDisplayGroupsVisibleChanged() {
            if (!page.editorOpen)
                page.refreshMarks()
        }
    }
    Connections {
        target: page.chart
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            if (typeof ChartSettings === "undefined")
                return
            if (setting === ChartSettings.CHART_OBJECTS_CURRENT_PRESET)
                page.readPresets()
            else if (setting === ChartSettings.CHART_OBJECTS_VIEW_TYPE || setting === ChartSettings.CHART_OBJECTS_VIEWING_DATE
                     || setting === ChartSettings.CHART_OBJECTS_START_VIEWING_DATE
                     || setting === ChartSettings.CHART_OBJECTS_END_VIEWING_DATE)
                page.readViewingDates()
        }
        function onPresetsListChanged() { page.readPresets() }
    }

    Flickable {
        objectName: "chartObjectsFlickable"
        anchors.fill: parent
        contentHeight: content.implicitHeight + 20 * page.sf
        clip: true
        enabled: !page.modalOpen
        ColumnLayout {
            id: content
            x: 10 * page.sf
            y: 10 * page.sf
            width: page.width - 20 * page.sf
            spacing: 6 * page.sf

            RowLayout {
                spacing: 8 * page.sf
                Label { text: qsTr("Display mode:"); font.pixelSize: 14 * page.sf }
                ComboBox {
                    id: presetBox
                    objectName: "presetCombo"
                    Layout.preferredWidth: 200 * page.sf
                    model: page.presets
                    onActivated: {
                        page.shownPreset = page.presets[index]
                        page.objects.loadPreset(page.shownPreset)
                        page.refreshMarks()
                    }
                }
                Button {
                    objectName: "presetSave"
                    text: qsTr("Save")
                    enabled: page.canEdit
                    onClicked: page.save(page.shownPreset)
                }
                Button {
                    objectName: "presetSaveAs"
                    text: qsTr("Save as...")
                    onClicked: newPresetDialog.open()
                }
                Button {
                    objectName: "presetDelete"
                    text: qsTr("Delete")
                    enabled: page.canEdit
                    onClicked: deleteDialog.visible = true
                }
                Button {
                    objectName: "customizeDisplay"
                    text: qsTr("Customize display")
                    onClicked: {
                        if (page.objects && page.objects.fillDisplayGroupsTrees()) {
                            page.editorOpen = true
                            treeEditor.visible = true
                        }
                    }
                }
            }

            Repeater {
                model: page.sections
                delegate: ColumnLayout {
                    readonly property var section: modelData
                    spacing: 2 * page.sf
                    Layout.topMargin: 6 * page.sf
                    Label { text: section.title; font.pixelSize: 14 * page.sf; font.bold: true }
                    GridLayout {
                        columns: 2
                        columnSpacing: 20 * page.sf
                        Repeater {
                            model: section.rows
                            delegate: RowLayout {
                                spacing: 4 * page.sf
                                Label {
                                    visible: section.std
                                    text: "STD"
                                    font.pixelSize: 10 * page.sf
                                    color: "#9fb3c8"
                                }
                                CheckBox {
                                    objectName: "group:" + modelData.group
                                    text: modelData.label
                                    enabled: page.sectionEnabled(section)
                                    checked: page.marks[modelData.group] === true
                                    // The mark follows the scene, not the click.
                                    nextCheckState: function() { return checkState }
                                    onClicked: page.objects.switchDisplayGroup(modelData.group)
                                }
                            }
                        }
                    }
                }
            }

            Label { text: qsTr("Submerged obstacles"); font.pixelSize: 14 * page.sf; font.bold: true; Layout.topMargin: 6 * page.sf }
            Repeater {
                model: [
                    { label: qsTr("Shallow water hazards"), key: "DANGER_IN_SHALLOW_WATERS" },
                    { label: qsTr("Safe hazards shown"), key: "SAFE_HAZARDS_SHOWN" },
                    { label: qsTr("Safe depths shown"), key: "SAFE_DEPTHS_SHOWN" } ]
                delegate: CheckBox {
                    text: modelData.label
                    readonly property var key: typeof ChartSettings !== "undefined" ? ChartSettings[modelData.key] : undefined
                    checked: page.chart !== null && key !== undefined && page.chart.getSetting(key) === true
                    onToggled: if (page.chart && key !== undefined) page.chart.setSetting(key, checked)
                }
            }
            Label { text: qsTr("More..."); font.pixelSize: 14 * page.sf; font.bold: true; Layout.topMargin: 6 * page.sf }
            Repeater {
                model: [
                    { label: qsTr("Date depended objects"), key: "USE_PERIODIC_ATTRIBUTES" },
                    { label: qsTr("Hightlight date dependent"), key: "HIGHLIGHT_DATE_DEPENDENT_OBJECTS" } ]
                delegate: CheckBox {
                    text: modelData.label
                    readonly property var key: typeof ChartSettings !== "undefined" ? ChartSettings[modelData.key] : undefined
                    checked: page.chart !== null && key !== undefined && page.chart.getSetting(key) === true
                    onToggled: if (page.chart && key !== undefined) page.chart.setSetting(key, checked)
                }
            }

            Label { text: qsTr("Chart viewing date"); font.pixelSize: 14 * page.sf; font.bold: true; Layout.topMargin: 6 * page.sf }
            RowLayout {
                spacing: 8 * page.sf
                ComboBox {
                    id: viewTypeBox
                    objectName: "viewingDateType"
                    Layout.preferredWidth: 160 * page.sf
                    model: [qsTr("Current date"), qsTr("Set date"), qsTr("Date range")]
                    currentIndex: page.viewType
                    onActivated: if (page.chart && typeof ChartSettings !== "undefined") page.chart.setSetting(ChartSettings.CHART_OBJECTS_VIEW_TYPE, index)
                }
                Label {
                    visible: page.viewType === 1
                    text: qsTr("Date")
                }
                TextField {
                    objectName: "viewingDateField"
                    visible: page.viewType === 1
                    readOnly: true
                    text: page.viewingDate
                    MouseArea {
                        anchors.fill: parent
                        onClicked: dayCalendar.openFor(page.viewingDate)
                    }
                }
                Label {
                    visible: page.viewType === 2
                    text: qsTr("Date period")
                }
                TextField {
                    objectName: "viewingPeriodField"
                    visible: page.viewType === 2
                    readOnly: true
                    Layout.preferredWidth: 220 * page.sf
                    text: page.viewingPeriod
                    MouseArea {
                        anchors.fill: parent
                        onClicked: periodCalendar.openFor(page.viewingPeriod)
                    }
                }
            }
        }
    }

    ChartObjectsDisplayGroupsTreeDialog {
        id: treeEditor
        objectName: "displayGroupsTreeEditor"
        anchors.centerIn: parent
        width: Math.min(page.width - 40 * page.sf, 560 * page.sf)
        height: page.height - 40 * page.sf
        visible: false
        enabled: !newPresetDialog.visible
        z: 5
        onCancelled: {
            visible = false
            page.editorOpen = false
            page.objects.btnCancelEditingDisplayGroupsClicked()
            page.refreshMarks()
        }
        onSaved: {
            if (page.objects.isPresetEditable(page.shownPreset)) {
                page.save(page.shownPreset)
                visible = false
                page.editorOpen = false
            } else {
                newPresetDialog.open()
            }
        }
    }

    ChartObjectsDialog {
        id: overwriteDialog
        objectName: "overwritePresetDialog"
        property string name: ""
        title: qsTr("Update display mode preset ") + name + "?"
        Row {
            spacing: 10 * page.sf
            Button {
                objectName: "overwritePresetSave"
                text: qsTr("Save")
                onClicked: {
                    overwriteDialog.visible = false
                    page.doSave(overwriteDialog.name)
                }
            }
            Button { text: qsTr("Cancel"); onClicked: overwriteDialog.visible = false }
        }
    }

    ChartObjectsDialog {
        id: newPresetDialog
        objectName: "newPresetDialog"
        function open() {
            nameBox.editText = ""
            visible = true
        }
        title: qsTr("New display mode preset:")
        ComboBox {
            id: nameBox
            objectName: "newPresetName"
            width: 240 * page.sf
            editable: true
            model: page.editable
            validator: RegularExpressionValidator { regularExpression: /^[0-9A-Za-zА-яёЁ_-]{0,15}$/ }
        }
        Row {
            spacing: 10 * page.sf
            Button {
                objectName: "newPresetSave"
                text: qsTr("Save")
                onClicked: {
                    var name = nameBox.editText
                    if (name === "")
                        return
                    newPresetDialog.visible = false
                    treeEditor.visible = false
                    page.editorOpen = false
                    page.save(name)
                }
            }
            Button { text: qsTr("Cancel"); onClicked: newPresetDialog.visible = false }
        }
    }

    ChartObjectsDialog {
        id: deleteDialog
        objectName: "deletePresetDialog"
        title: qsTr("Delete preset ") + page.shownPreset + "?"
        Row {
            spacing: 10 * page.sf
            Button {
                objectName: "deletePresetApply"
                text: qsTr("Delete")
                onClicked: {
                    deleteDialog.visible = false
                    var deleted = page.objects.deletePreset(page.shownPreset)
                    info.show(deleted ? qsTr("Display mode preset deleted") : qsTr("Error: can't delete preset"))
                    page.readPresets()
                    page.refreshMarks()
                }
            }
            Button { text: qsTr("Cancel"); onClicked: deleteDialog.visible = false }
        }
    }

    CalendarPicker {
        id: dayCalendar
        objectName: "viewingDateCalendar"
        title: qsTr("Date")
        onAccepted: if (page.chart) page.chart.setSetting(ChartSettings.CHART_OBJECTS_VIEWING_DATE, text)
    }
    CalendarPicker {
        id: periodCalendar
        objectName: "viewingPeriodCalendar"
        title: qsTr("Date period")
        range: true
        onAccepted: page.storeViewingPeriod(text)
    }

    // The information message of a save or a deletion.
    Rectangle {
        id: info
        objectName: "chartObjectsInfo"
        function show(text) {
            infoLabel.text = text
            visible = true
            infoTimer.restart()
        }
        visible: false
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: infoLabel.implicitHeight + 16 * page.sf
        color: "#3d5a74"
        z: 20
        Label {
            id: infoLabel
            objectName: "chartObjectsInfoText"
            anchors { fill: parent; margins: 8 * page.sf }
            color: "white"
            wrapMode: Text.WordWrap
        }
        Timer { id: infoTimer; interval: 3000; onTriggered: info.visible = false }
        MouseArea { anchors.fill: parent; onClicked: info.visible = false }
    }
}
