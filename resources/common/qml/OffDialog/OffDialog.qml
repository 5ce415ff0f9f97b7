import QtQuick 2.15
import "qrc:/common/qml/Components/Dialogs"

// Asks whether to reboot or turn the console off. The exit request goes out through the
// common model; without it the two choices only close the dialog.
BaseDialog {
    id: dialog

    property var commonModel: null

    title: qsTr("Turn off?")
    applyVisible: false

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12 * dialog.sf

        DialogButton {
            objectName: "rebootButton"
            text: qsTr("Reboot")
            sf: dialog.sf
            styles: dialog.styles
            onClicked: {
                if (dialog.commonModel)
                    dialog.commonModel.exitApp(1)
                dialog.close()
            }
        }
        DialogButton {
            objectName: "turnOffButton"
            text: qsTr("Turn off")
            sf: dialog.sf
            styles: dialog.styles
            textColor: dialog.styles ? dialog.styles.turnOffColor : "red"
            onClicked: {
                if (dialog.commonModel)
                    dialog.commonModel.exitApp(2)
                dialog.close()
            }
        }
    }
}
