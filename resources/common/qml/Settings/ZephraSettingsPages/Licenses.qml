import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import vlm.settings 1.3

// The software licence documents, one at a time, with the start-up dialog's setting.
Item {
    id: page

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var licenses: typeof LicensesModel !== "undefined" ? LicensesModel : null
    readonly property var ecs: (typeof Settings !== "undefined" && Settings) ? Settings.ECS : null

    function showSelected() {
        licenseText.text = (licenses && namesBox.currentIndex >= 0) ? licenses.getLicense(namesBox.currentText) : ""
    }

    Component.onCompleted: {
        namesBox.model = licenses ? licenses.getLicensesNames() : []
        namesBox.currentIndex = namesBox.count > 0 ? 0 : -1
        doNotShow.checked = ecs ? ecs.getSetting(EcsSettings.SHOW_LICENSE_ON_START) !== true : false
        showSelected()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12 * page.sf
        spacing: 10 * page.sf

        CheckBox {
            id: doNotShow
            objectName: "doNotShowCheckBox"
            text: qsTr("Do not show the window")
            font.pixelSize: 14 * page.sf
            onToggled: {
                if (page.ecs)
                    page.ecs.setSetting(EcsSettings.SHOW_LICENSE_ON_START, !checked, true)
            }
        }
        ComboBox {
            id: namesBox
            objectName: "licensesBox"
            Layout.fillWidth: true
            font.pixelSize: 14 * page.sf
            onActivated: page.showSelected()
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "white"
            border.color: "#a7b1bb"

            Flickable {
                id: flick
                anchors.fill: parent
                anchors.margins: 8 * page.sf
                clip: true
                contentHeight: licenseText.paintedHeight
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

                Text {
                    id: licenseText
                    objectName: "licensePageText"
                    width: flick.width - 12 * page.sf
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    font.pixelSize: 13 * page.sf
                }
            }
        }
    }
}
