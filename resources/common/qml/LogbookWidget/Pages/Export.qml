import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components/Dialogs"

// The logbook export: which tables, which kinds of file, and onto which medium. Each table is
// exported for the span its own page shows.
Rectangle {
    id: page

    // The names the logbook window's model knows, in the order they are handed to it.
    readonly property var tableOrder: ["track", "enc", "alerts", "events", "settings", "observations", "sentences"]
    readonly property var tables: [
        { name: "track", text: qsTr("Track") },
        { name: "alerts", text: qsTr("Alerts") },
        { name: "events", text: qsTr("Event") },
        { name: "settings", text: qsTr("Settings") },
        { name: "enc", text: qsTr("ENC") },
        { name: "observations", text: qsTr("Manual observations") },
        { name: "sentences", text: qsTr("Sentences") }
    ]
    property var checked: ({ track: true, alerts: true, events: true, settings: true, enc: true,
                             observations: true, sentences: true })

    function checkedTables() {
        var names = []
        for (var i = 0; i < tableOrder.length; ++i) {
            if (checked[tableOrder[i]])
                names.push(tableOrder[i])
        }
        return names
    }
    function processExport() {
        mediaDialog.open()
    }

    objectName: "LogbookExportPage"
    color: styles.panelBackground
    Component.onCompleted: {
        if (typeof logbook !== "undefined")
            logbook.titleText = qsTr("Export")
    }

    RowLayout {
        anchors { left: parent.left; top: parent.top; margins: 16 * sdkView.sf }
        spacing: 48 * sdkView.sf
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4 * sdkView.sf
            Text {
                text: qsTr("Tables for export:")
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
                font.bold: true
            }
            Repeater {
                model: page.tables
                CheckBox {
                    objectName: "exportTable_" + modelData.name
                    text: modelData.text
                    checked: true
                    onToggled: {
                        var c = page.checked
                        c[modelData.name] = checked
                        page.checked = c
                    }
                    ToolTip.visible: modelData.name === "enc" && hovered && typeof TooltipControllerObj !== "undefined"
                                     && TooltipControllerObj.enabled
                    ToolTip.text: modelData.name === "enc" && typeof TooltipControllerObj !== "undefined"
                                  ? TooltipControllerObj.getAbbrevStr(13) : ""
                }
            }
        }
        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            spacing: 4 * sdkView.sf
            CheckBox {
                id: dbExport
                objectName: "exportDb"
                text: qsTr("DB export")
                checked: true
            }
            CheckBox {
                id: textExport
                objectName: "exportText"
                text: qsTr("Text file export")
                checked: true
            }
        }
    }

    MediaSelectDialog {
        id: mediaDialog
        onExportRequested: {
            if (typeof LogbookModel !== "undefined" && LogbookModel)
                LogbookModel.processExport(medium, page.checkedTables(), dbExport.checked, textExport.checked, false)
        }
    }
}
