import QtQuick 2.15

// Installs an exchange set or chart archive found on the media under a dataset name.
MediaListPage {
    id: encPage

    searchType: 0
    findText: qsTr("Find Charts")
    waitsForInstallation: true
    blocked: nameDialog.visible

    // A path holding a comma cannot be told apart from the kind and encryption: dropped.
    onHit: {
        var parts = info.split(",")
        if (parts.length !== 3)
            return
        rows.append({ path: parts[0], first: parts[0],
                      second: qsTr("Type:") + parts[1] + " " + qsTr("Encryption:") + parts[2], installed: false })
    }
    onScanRequested: {
        if (senc)
            senc.btnScanEncsClicked()
    }
    onInstallClicked: nameDialog.open()

    DatasetNameDialog {
        id: nameDialog
        anchors.centerIn: parent
        onAccepted: {
            if (encPage.senc && encPage.rowSelected)
                encPage.senc.installCharts(encPage.rows.get(encPage.currentIndex).path, name)
        }
    }
}
