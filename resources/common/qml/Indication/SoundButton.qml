import QtQuick 2.15

// Silences every alert; shown off and disabled while the alerts are silenced.
IndicationIcon {
    id: button

    readonly property var status: typeof SystemStatusModel !== "undefined" ? SystemStatusModel : null
    readonly property bool silenced: status !== null && status.isAlertsSilenced === true

    name: silenced ? "SoundOff" : "SoundOn"
    enabled: !silenced && sdkView.alertModel !== null
    on: enabled
    onClicked: sdkView.alertModel.muteAll()
}
