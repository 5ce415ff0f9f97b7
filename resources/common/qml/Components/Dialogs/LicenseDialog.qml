import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Components/Dialogs"

// The licence agreement shown at start-up once the documents are loaded, while the settings
// ask for it. "Turn off" powers the console down; it is disabled while the user asks not to
// see the window again, so that ticking the box and leaving cannot be confused.
BaseDialog {
    id: dialog

    property var licensesModel: null
    property var commonModel: null
    property var ecsSettings: null
    property string licenseTitle: ""
    property string licenseText: ""

    title: licenseTitle
    applyVisible: false
    // Only the two answers close it.
    cancelVisible: false
    panelWidth: Math.min(parent ? parent.width * 0.6 : 900 * sf, 900 * sf)

    function showIfWanted() {
        if (!licensesModel || !ecsSettings)
            return
        if (ecsSettings.getSetting(EcsSettings.SHOW_LICENSE_ON_START) !== true)
            return
        var names = licensesModel.getLicensesNames()
        if (names.length < 1)
            return
        licenseTitle = names[0]
        licenseText = licensesModel.getFirstLicenseText()
        doNotShow.checked = false
        open()
    }

    Connections {
        target: dialog.licensesModel
        function onLicensesLoaded() { dialog.showIfWanted() }
    }

    Rectangle {
        width: parent.width
        height: 420 * dialog.sf
        color: dialog.styles ? dialog.styles.buttonBackground : "white"
        border.color: dialog.styles ? dialog.styles.lineColor : "#a7b1bb"

        Flickable {
            id: textArea
            objectName: "licenseTextArea"
            anchors.fill: parent
            anchors.margins: 8 * dialog.sf
            clip: true
            contentHeight: licenseLabel.paintedHeight
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            Text {
                id: licenseLabel
                objectName: "licenseText"
                width: textArea.width - 12 * dialog.sf
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                text: dialog.licenseText
                color: dialog.styles ? dialog.styles.textColor : "#101418"
                font.pixelSize: 13 * dialog.sf
            }
        }
    }
    Text {
        width: parent.width
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Click \"Agree\" to accept the license agreement, or \"Turn off\" otherwise.")
        color: dialog.styles ? dialog.styles.textColor : "#101418"
        font.pixelSize: 14 * dialog.sf
    }
    CheckBox {
        id: doNotShow
        objectName: "doNotShowCheckBox"
        anchors.horizontalCenter: parent.horizontalCenter
        text: qsTr("Do not show the window")
        font.pixelSize: 14 * dialog.sf
        onToggled: {
            if (dialog.ecsSettings)
                dialog.ecsSettings.setSetting(EcsSettings.SHOW_LICENSE_ON_START, !checked, true)
        }
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12 * dialog.sf

        DialogButton {
            objectName: "licenceTurnOffButton"
            text: qsTr("Turn off")
            sf: dialog.sf
            styles: dialog.styles
            enabled: !doNotShow.checked
            textColor: dialog.styles ? dialog.styles.turnOffColor : "red"
            onClicked: {
                if (dialog.commonModel)
                    dialog.commonModel.exitApp(2)
            }
        }
        DialogButton {
            objectName: "licenceAgreeButton"
            text: qsTr("Agree")
            sf: dialog.sf
            styles: dialog.styles
            onClicked: dialog.close()
        }
    }
}
