import QtQuick 2.15

// The console's status at a glance: master role, AIS filter, sound, the chart display's time
// condition, the ENC in use with its scale and permit states, the polar warning and the anchor
// watch. Rows whose condition does not hold are left out.
Rectangle {
    id: widget

    readonly property var status: typeof SystemStatusModel !== "undefined" ? SystemStatusModel : null
    readonly property real sf: sdkView.sf
    readonly property var anchorWatch: status && status.isAnchorWatchEnabled ? status.isAnchorWatchEnabled : [false, false]

    function onOff(value) {
        return value === true ? qsTr("On") : qsTr("Off")
    }
    function text(name) {
        return status && status[name] ? String(status[name]) : ""
    }

    implicitWidth: 300 * sf
    implicitHeight: rows.implicitHeight + 12 * sf
    color: styles.panelBackground
    border.color: styles.buttonBorder
    radius: 3 * sf

    Column {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 6 * widget.sf
        spacing: 3 * widget.sf

        StatusRow {
            objectName: "statusMaster"
            label: qsTr("Master:")
            value: widget.status && widget.status.isMaster === true ? qsTr("Yes") : qsTr("No")
        }
        StatusRow {
            objectName: "statusFilter"
            label: qsTr("Filter:")
            value: widget.onOff(widget.status ? widget.status.isAisFilterEnabled : false)
        }
        StatusRow {
            objectName: "statusClassA"
            visible: widget.status !== null && widget.status.isAisFilterEnabled === true
            label: qsTr("Class A:")
            value: widget.onOff(widget.status ? widget.status.filterAisClassA : false)
        }
        StatusRow {
            objectName: "statusClassB"
            visible: widget.status !== null && widget.status.isAisFilterEnabled === true
            label: qsTr("Class B:")
            value: widget.onOff(widget.status ? widget.status.filterAisClassB : false)
        }
        StatusRow {
            objectName: "statusCpa"
            visible: widget.status !== null && widget.status.isAisFilterEnabled === true
            label: qsTr("CPA:")
            value: (widget.status ? helpMethods.checkDistanceRead(widget.status.filterAisCPA).toFixed(1) : "")
                   + " " + helpMethods.unitDistanceLabel
        }
        StatusRow {
            objectName: "statusTcpa"
            visible: widget.status !== null && widget.status.isAisFilterEnabled === true
            label: qsTr("TCPA:")
            value: (widget.status ? (Number(widget.status.filterAisTCPA) / 60).toFixed(1) : "") + " " + qsTr("min")
        }
        StatusRow {
            objectName: "statusSound"
            label: qsTr("Sound:")
            value: widget.status && widget.status.isAlertsSilenced === true ? qsTr("Off") : qsTr("On")
        }
        StatusRow {
            objectName: "statusTimeConditional"
            visible: widget.status !== null && widget.status.isENCTimeConditional === true
            label: qsTr("Display time conditional")
        }
        StatusRow {
            objectName: "statusUnofficial"
            visible: widget.status !== null && widget.status.isEncUnderOwnshipOfficial === false
            label: qsTr("Unofficial ENC")
        }
        StatusRow {
            objectName: "statusEncInUse"
            label: widget.text("encInUse").length > 0 ? qsTr("ENC in use:") : qsTr("No ENC, use paper chart")
            value: widget.text("encInUse")
        }
        StatusRow {
            objectName: "statusLargeScale"
            visible: widget.text("isBetterScaleAvailableInfo").length > 0
            label: qsTr("Large scale")
            value: widget.text("isBetterScaleAvailableInfo")
        }
        StatusRow {
            objectName: "statusOverscaled"
            visible: widget.text("overScaledInfo").length > 0
            label: qsTr("Overscaled:")
            value: "X " + widget.text("overScaledInfo")
        }
        StatusRow {
            objectName: "statusSse25"
            visible: widget.text("sse25EncName").length > 0
            label: qsTr("SSE 25 - The permit for ENC %1 has expired.\nThis cell may be out of date and MUST NOT be used for Primary NAVIGATION")
                   .arg(widget.text("sse25EncName"))
        }
        StatusRow {
            objectName: "statusSse27"
            visible: widget.text("sse27EncName").length > 0
            label: qsTr("SSE 27 - ENC.%1 is not up to date.\nA New Edition, Re-issue or Update for this cell is missing\nand therefore MUST NOT be used for Primary NAVIGATION")
                   .arg(widget.text("sse27EncName"))
        }
        StatusRow {
            objectName: "statusLat85"
            visible: widget.status !== null && widget.status.isScreenLatAbove85 === true
            label: qsTr("The screen is beyond 85° latitude")
        }
        StatusRow {
            objectName: "statusAnchorWatch"
            visible: widget.anchorWatch.length === 2 && widget.anchorWatch[0] === true
            label: qsTr("Anchor watch:")
            value: qsTr("On ") + (widget.anchorWatch.length === 2 && widget.anchorWatch[1] === false ? qsTr("No course") : "")
        }
    }
}
