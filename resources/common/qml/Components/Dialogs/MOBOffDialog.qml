import QtQuick 2.15

// Asks before person overboard is ended; "Deactivate" ends it on this console and the others.
SimpleDialog {
    id: dialog
    property var sarModel: null

    title: qsTr("Deactivate POB?")
    applyText: qsTr("Deactivate")
    cancelText: qsTr("Cancel")
    onApplied: {
        if (dialog.sarModel)
            dialog.sarModel.deactivateMOB()
        close()
    }
}
