import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import ApplicationType 1.0
import "qrc:/common/qml/Components/Dialogs"

// The radars the radar module drives: add, delete, choose the current one and edit it, and
// the way to the recordings. Changes need service privileges.
Item {
    id: page

    objectName: "radarList"

    readonly property var model: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var gui: typeof Gui !== "undefined" ? Gui : null
    readonly property var pageStyles: styles
    readonly property bool privileges: gui !== null && gui.isAdminPrivilegesEnabled === true
    readonly property int edition: gui ? gui.getApplicationType() : ApplicationType.Tarne_Plover
    property var names: []
    // The radar ids of the rows: after a deletion they are no longer the rows' positions.
    property var ids: []

    function reload() {
        ids = model ? model.getRadarsIds() : []
        names = model ? model.getRadarsNames() : []
    }
    function currentName() {
        var current = model ? model.currentRadarIndex : -1
        var row = ids.indexOf(current)
        return row >= 0 && row < names.length ? names[row] : ""
    }
    function askDelete(id, name) {
        deleteDialog.radarId = id
        deleteDialog.title = qsTr("Delete radar ") + name + qsTr(" ?")
        deleteDialog.open()
    }
    function askCurrent(id) {
        currentDialog.radarId = id
        currentDialog.title = qsTr("Current radar") + " \"" + currentName() + "\" " + qsTr("will be turned off. Continue?")
        currentDialog.open()
    }

    Component.onCompleted: reload()
    onVisibleChanged: {
        if (!visible && typeof radarOscWindow !== "undefined" && radarOscWindow)
            radarOscWindow.visible = false
    }

    Connections {
        target: page.model
        ignoreUnknownSignals: true
        function onRadarsListChanged() { page.reload() }
    }

    ListView {
        id: list
        objectName: "radarListView"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: bottomBar.top
        anchors.margins: 10 * sdkView.sf
        clip: true
        spacing: 4 * sdkView.sf
        model: page.names
        delegate: RadarListDelegate {
            width: list.width
            radarId: index < page.ids.length ? Number(page.ids[index]) : index
            name: modelData
            listPage: page
        }
    }

    Row {
        id: bottomBar
        objectName: "radarListBottomBar"
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 10 * sdkView.sf
        spacing: 10 * sdkView.sf

        Button {
            objectName: "radarRecordingButton"
            text: qsTr("Radar recording")
            onClicked: if (page.model) page.model.radarSource = "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings/RecordRadarPage.qml"
        }
        Button {
            objectName: "servicePrivilegesButton"
            visible: page.edition !== ApplicationType.Tarne_Lark
            text: page.privileges ? qsTr("Cancel privileges") : qsTr("Service privileges")
            onClicked: {
                if (!page.gui)
                    return
                if (page.privileges)
                    page.gui.setIsAdminPrivilegesEnabled(false)
                else
                    page.gui.openWidget("adminPassDialog")
            }
        }
        ComboBox {
            id: addBox
            objectName: "addRadarBox"
            width: 200 * sdkView.sf
            enabled: page.privileges && !deleteDialog.visible
            model: page.model ? (page.model.getConfigs(RadarSettings.RadarHandlerType_list) || []) : []
            displayText: qsTr("Add RADAR")
            currentIndex: -1
            onActivated: function(index) {
                if (page.model)
                    page.model.addNewRadar(index)
                currentIndex = -1
            }
        }
    }

    SimpleDialog {
        id: deleteDialog
        objectName: "deleteRadarDialog"
        property int radarId: -1
        sf: sdkView.sf
        styles: page.pageStyles
        applyText: qsTr("Delete")
        onApplied: {
            if (page.model)
                page.model.deleteRadar(radarId)
            close()
        }
        onCancelled: close()
    }
    SimpleDialog {
        id: currentDialog
        objectName: "currentRadarDialog"
        property int radarId: -1
        sf: sdkView.sf
        styles: page.pageStyles
        applyText: qsTr("Continue")
        onApplied: {
            if (page.model)
                page.model.setCurrentRadarIndex(radarId)
            close()
        }
        onCancelled: close()
    }
}
