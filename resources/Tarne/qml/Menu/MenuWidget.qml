import QtQuick 2.15

// The main menu: a column of page entries that slides out from under the one-touch column.
// A page entry opens its page in the bottom area and closes the menu.
Rectangle {
    id: menu

    // Where the menu stands when open and when closed (under the one-touch column).
    property real openX: 0
    readonly property real closedX: openX - width
    property bool isOpen: false
    // The object name of the page shown in the bottom area, empty when none.
    property string shownPage: ""
    property bool offDialogVisible: false
    // The menu's height may not exceed this; its entries get smaller to fit.
    property real maxHeight: 800
    readonly property int entryCount: 14
    readonly property real entrySize: Math.max(20, Math.min(64 * sdkView.sf,
                                                            (maxHeight - 12 * sdkView.sf) / entryCount - 4 * sdkView.sf))

    signal pageChosen(string page)
    signal offChosen()

    function open() {
        if (isOpen)
            return
        isOpen = true
        visible = true
        slide.stop()
        slide.toX = openX
        slide.toOpacity = 1
        slide.start()
    }
    function close() {
        if (!isOpen)
            return
        isOpen = false
        slide.stop()
        slide.toX = closedX
        slide.toOpacity = 0
        slide.start()
    }
    function toggle() {
        if (isOpen)
            close()
        else
            open()
    }

    visible: false
    x: closedX
    opacity: 0
    width: entrySize + 12 * sdkView.sf
    height: entries.implicitHeight + 12 * sdkView.sf
    color: styles.panelBackgroundAlt
    border.color: styles.buttonBorder

    ParallelAnimation {
        id: slide
        property real toX: 0
        property real toOpacity: 0
        NumberAnimation { target: menu; property: "x"; to: slide.toX; duration: 200; easing.type: Easing.OutQuad }
        NumberAnimation { target: menu; property: "opacity"; to: slide.toOpacity; duration: 200 }
        onFinished: if (!menu.isOpen) menu.visible = false
    }

    readonly property string iconBase: "qrc:/common/icons/Menu/"

    Column {
        id: entries
        anchors.centerIn: parent
        spacing: 4 * sdkView.sf

        Repeater {
            model: [
                { name: "buttonSAR", icon: "SAR.png", tip: "M_SAR", page: "SAR" },
                { name: "buttonAlerts", icon: "Alert.png", tip: "M_ALERTS", page: "alertsWidget" },
                { name: "buttonLogbook", icon: "Logbook.png", tip: "M_LOGBOOK", page: "Logbook" },
                { name: "buttonRoutes", icon: "Route.png", tip: "M_ROUTES", page: "Routes" },
                { name: "buttonEncs", icon: "Enc.png", tip: "M_ENC", page: "SencWidget" },
                { name: "buttonRadar", icon: "Radar.png", tip: "RADAR_INFO", page: "Radar" },
                { name: "buttonManualUpdate", icon: "ManualUpdate.png", tip: "M_OBJ", page: "ManualUpdateRoot" },
                { name: "buttonMarkers", icon: "Marker.png", tip: "M_MARKS", page: "Markers" },
                { name: "buttonObservation", icon: "Observation.png", tip: "OBSERVATION", page: "ObservationWidget" },
                { name: "buttonHelp", icon: "Help.png", tip: "M_HELP", page: "Help" },
                { name: "buttonTargets", icon: "Target.png", tip: "TARGETS_TABLE", page: "TargetsTableWidget" },
                { name: "buttonNavtex", icon: "", tip: "M_NAVTEX", page: "navtexWidget" },
                { name: "buttonSettings", icon: "Settings.png", tip: "M_SETT", page: "Settings" }
            ]

            MenuButton {
                size: menu.entrySize
                objectName: modelData.name
                source: modelData.icon.length > 0
                        ? menu.iconBase + modelData.icon
                        : "qrc:/common/images/Menu/" + styles.paletteFolder + "/Square/Navtex.png"
                tooltipKey: modelData.tip
                checked: menu.shownPage === modelData.page
                onClicked: menu.pageChosen(modelData.page)
            }
        }
        MenuButton {
            size: menu.entrySize
            objectName: "buttonOff"
            source: menu.iconBase + "Off.png"
            iconColor: styles.turnOffColor
            tooltipKey: "M_SHUT"
            checked: menu.offDialogVisible
            onClicked: menu.offChosen()
        }
    }
}
