import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15

// The slave objects of the object being edited: the numbered "Slaves" list, the attributes of
// the chosen slave beside it, "Save" and "Back".
Rectangle {
    id: page
    objectName: "manUpdSlavesPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var slavesEditor: typeof ManualUpdatesSlavesEditorModel !== "undefined" ? ManualUpdatesSlavesEditorModel : null
    readonly property var slaveAttributes: typeof ManualUpdatesSlaveAttributesModel !== "undefined" ? ManualUpdatesSlaveAttributesModel : null
    readonly property var objectEditor: typeof ManualUpdatesObjectEditorModel !== "undefined" ? ManualUpdatesObjectEditorModel : null
    property var createdSlaves: slavesEditor ? slavesEditor.listCreatedSlaves() : []
    property var availableSlaves: slavesEditor ? slavesEditor.listAvailableSlaves() : []
    property int chosenRow: -1

    signal backRequested()

    function goBack() {
        if (StackView.view)
            StackView.view.pop()
        backRequested()
    }
    function choose(row) {
        if (row === chosenRow)
            return
        chosenRow = row
        if (slavesEditor)
            slavesEditor.switchToSlave(row)
    }
    function setActive(active) {
        if (objectEditor && objectEditor.setWidgetActive)
            objectEditor.setWidgetActive(active)
    }

    color: "#1b2733"
    Component.onCompleted: setActive(true)
    Component.onDestruction: {
        if (slavesEditor)
            slavesEditor.clearModel()
        setActive(false)
    }
    onVisibleChanged: {
        if (!visible && slavesEditor)
            slavesEditor.clearModel()
        setActive(visible)
    }

    Connections {
        target: page.slavesEditor
        function onListCreatedSlavesChanged() { page.createdSlaves = page.slavesEditor.listCreatedSlaves() }
        function onListAvailableSlavesChanged() { page.availableSlaves = page.slavesEditor.listAvailableSlaves() }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10 * page.sf
        spacing: 8 * page.sf

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10 * page.sf

            Rectangle {
                Layout.preferredWidth: page.width * 0.35
                Layout.fillHeight: true
                color: "#22303d"
                border.color: "#45586a"
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 6 * page.sf
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("Slaves")
                            font.bold: true
                            color: "white"
                        }
                        Button {
                            objectName: "slavesPage.add"
                            text: "+"
                            implicitWidth: 36 * page.sf
                            enabled: page.availableSlaves.length > 0
                            ToolTip.visible: hovered
                            ToolTip.text: qsTr("Select slaves")
                            onClicked: selectSlaves.open()
                        }
                    }
                    ListView {
                        objectName: "slavesPage.list"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: page.createdSlaves
                        delegate: ItemDelegate {
                            objectName: "slave_" + index
                            width: ListView.view.width
                            highlighted: index === page.chosenRow
                            text: (index + 1) + ". " + modelData
                            palette.text: highlighted ? "black" : "white"
                            onClicked: page.choose(index)
                            Button {
                                objectName: "slave_" + index + ".delete"
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                icon.source: "qrc:/common/icons/Trash.svg"
                                implicitWidth: 36 * page.sf
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Delete")
                                onClicked: {
                                    page.chosenRow = -1
                                    page.slavesEditor.deleteSlave(index)
                                }
                            }
                        }
                    }
                }
            }

            ManUpdAttributesTable {
                objectName: "slavesPage.attributes"
                Layout.fillWidth: true
                Layout.fillHeight: true
                attributesModel: page.slaveAttributes
                addEnabled: page.chosenRow >= 0
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            Button {
                objectName: "slavesPage.back"
                text: qsTr("Back")
                onClicked: page.goBack()
            }
            Button {
                objectName: "slavesPage.save"
                text: qsTr("Save")
                onClicked: {
                    if (page.slavesEditor)
                        page.slavesEditor.btnSaveClicked()
                    if (page.objectEditor && page.objectEditor.btnSaveSlavesClicked)
                        page.objectEditor.btnSaveSlavesClicked()
                    page.goBack()
                }
            }
        }
    }

    ManUpdSelectDialog {
        id: selectSlaves
        objectName: "selectSlaves"
        title: qsTr("Select slaves")
        names: page.availableSlaves
        onAccepted: page.slavesEditor.createSlaves(names)
    }
}
