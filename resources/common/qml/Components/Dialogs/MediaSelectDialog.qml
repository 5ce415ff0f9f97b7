import QtQuick 2.15
import QtQuick.Controls 2.15

// The choice of a removable medium for an export: the media of `mediaSource` (the logbook's
// when none is given), read anew each time the dialog opens or closes. "Export" hands the chosen medium on and closes.
BaseDialog {
    id: dialog

    property var media: []
    // An object with getExportMedia(); the logbook when null.
    property var mediaSource: null
    readonly property string selectedMedium: mediaList.currentIndex >= 0 && mediaList.currentIndex < media.length
                                             ? media[mediaList.currentIndex] : ""

    signal exportRequested(string medium)

    function readMedia() {
        var source = mediaSource ? mediaSource : (typeof LogbookModel !== "undefined" ? LogbookModel : null)
        media = source ? source.getExportMedia() : []
        mediaList.currentIndex = media.length > 0 ? 0 : -1
    }

    objectName: "mediaSelectDialog"
    title: qsTr("Select a device to export:")
    applyText: qsTr("Export")
    sf: sdkView.sf
    onVisibleChanged: readMedia()
    onApplied: {
        dialog.exportRequested(dialog.selectedMedium)
        dialog.close()
    }

    ComboBox {
        id: mediaList
        objectName: "mediaList"
        width: parent.width
        editable: false
        model: dialog.media
    }
}
