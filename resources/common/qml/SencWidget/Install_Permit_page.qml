import QtQuick 2.15

// Installs a cell permit file found on the media.
MediaListPage {
    searchType: 1
    findText: qsTr("Find permits")

    onHit: rows.append({ path: info, first: info, second: "", installed: false })
    onScanRequested: {
        if (senc)
            senc.btnScanPermitsClicked()
    }
    onInstallClicked: {
        if (senc)
            senc.installPermit(rows.get(row).path)
    }
}
