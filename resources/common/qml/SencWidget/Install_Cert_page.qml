import QtQuick 2.15

// Installs an SA certificate found on the media; each row describes the certificate.
MediaListPage {
    id: certPage

    searchType: 2
    findText: qsTr("Find certificates")

    function describe(info, installed) {
        return qsTr("begin:") + info.start + ", " + qsTr("end:") + info.end + ", "
                + (info.isIHO ? qsTr("IHO") : qsTr("Non IHO")) + ", "
                + (installed ? qsTr("Installed") : qsTr("Not installed")) + ", "
                + (info.isExpired ? qsTr("Expired") : qsTr("Valid"))
    }

    onHit: {
        var path = info
        var cert = senc ? senc.getCertificateInfo(path) : ({})
        if (!cert || cert.name === undefined) {
            rows.append({ path: path, first: path, second: "", installed: false, details: "" })
            return
        }
        rows.append({ path: path, first: cert.name + ": " + path, second: describe(cert, cert.isInstalled),
                      installed: cert.isInstalled === true, details: JSON.stringify(cert) })
    }
    onScanRequested: {
        if (senc)
            senc.btnScanCertsClicked()
    }
    onInstallClicked: {
        var entry = rows.get(row)
        if (entry.installed) {
            widget.showInfo(qsTr("SA Certificate is already installed"))
            return
        }
        if (senc && senc.installCertificate(entry.path)) {
            rows.setProperty(row, "installed", true)
            if (entry.details.length > 0)
                rows.setProperty(row, "second", describe(JSON.parse(entry.details), true))
        }
        currentIndex = -1
    }
}
