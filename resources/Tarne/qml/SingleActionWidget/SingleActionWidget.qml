import QtQuick 2.15
import vlm.settings 1.3

// The column of one-touch buttons at the left edge of the chart. A button whose model is not
// there (its subsystem is missing) is shown disabled.
Rectangle {
    id: column

    // The main menu that the bottom button toggles.
    property Item menu: null
    readonly property real buttonWidth: 56 * sdkView.sf
    // All buttons stay in view: on a short screen or at a large scale they get smaller.
    readonly property int buttonCount: 16
    readonly property real buttonSize: Math.max(20, Math.min(buttonWidth,
                                                             (height - 8 * sdkView.sf) / buttonCount - 4 * sdkView.sf))

    readonly property string imageBase: "qrc:/common/images/LeftButtons/" + styles.paletteFolder + "/Off/"
    readonly property string iconBase: "qrc:/common/icons/Menu/"

    // Mirrors of settings that the buttons show; refreshed on every change of a setting.
    property bool trackingEnabled: false
    property int motionMode: 0
    property int orientation: 0
    property bool stdDisplayOn: false
    property bool anchorWatchOn: false
    property bool infoObjectsVisible: false
    property bool catzocVisible: false
    property bool chartOnly: false
    // The six layers as they were before "chart only" switched them off.
    property var rememberedLayers: null

    function refreshEcs() {
        trackingEnabled = sdkView.ecsValue(EcsSettings.OWNSHIP_TRACKING_ENABLED) === true
        motionMode = Number(sdkView.ecsValue(EcsSettings.MOTION_MODE)) || 0
        orientation = Number(sdkView.ecsValue(EcsSettings.CHART_ORIENTATION)) || 0
        refreshChartOnly()
    }
    function refreshDisplayGroups() {
        var objects = sdkView.chartObjectsModel
        infoObjectsVisible = objects ? objects.isDisplayGroupVisible("viewing_group.31030") === true : false
        catzocVisible = objects ? (objects.isDisplayGroupVisible("viewing_group.31010") === true
                                   || objects.isDisplayGroupVisible("viewing_group.31011") === true) : false
    }

    // The layers that "chart only" hides: user chart objects, AIS, ARPA, the radar overlay,
    // event marks and DSC targets.
    function layerStates() {
        var targets = sdkView.targetsSettings
        var chart = sdkView.chartSettings
        var radar = sdkView.radarSensorSettingsModel
        return {
            userObjects: sdkView.ecsValue(EcsSettings.USER_CHART_OBJECTS_VISIBLE) === true,
            ais: targets ? targets.getSetting(TargetsSettings.AIS_SHOW) === true : false,
            arpa: targets ? targets.getSetting(TargetsSettings.ARPA_Show) === true : false,
            radar: radar ? radar.isRadarLayerOn === true : false,
            events: (chart && typeof ChartSettings !== "undefined") ? chart.getSetting(ChartSettings.EVENTS) === true : false,
            sorrel: sdkView.ecsValue(EcsSettings.SORREL_TARGETS_SHOW) === true
        }
    }
    function applyLayers(states) {
        var targets = sdkView.targetsSettings
        var chart = sdkView.chartSettings
        var radar = sdkView.radarSensorSettingsModel
        sdkView.setEcsValue(EcsSettings.USER_CHART_OBJECTS_VISIBLE, states.userObjects)
        if (targets) {
            targets.setSetting(TargetsSettings.AIS_SHOW, states.ais, true)
            targets.setSetting(TargetsSettings.ARPA_Show, states.arpa, true)
        }
        if (radar)
            radar.setIsRadarLayerOn(states.radar)
        if (chart && typeof ChartSettings !== "undefined")
            chart.setSetting(ChartSettings.EVENTS, states.events, true)
        sdkView.setEcsValue(EcsSettings.SORREL_TARGETS_SHOW, states.sorrel)
    }
    function refreshChartOnly() {
        var states = layerStates()
        chartOnly = !states.userObjects && !states.ais && !states.arpa && !states.radar && !states.events && !states.sorrel
    }
    function switchChartOnly() {
        if (!chartOnly) {
            rememberedLayers = layerStates()
            applyLayers({ userObjects: false, ais: false, arpa: false, radar: false, events: false, sorrel: false })
        } else if (rememberedLayers) {
            applyLayers(rememberedLayers)
        }
        refreshChartOnly()
    }

    Component.onCompleted: {
        refreshEcs()
        refreshDisplayGroups()
        rememberedLayers = layerStates()
        stdDisplayOn = Gui.getSTDDisplayEnabled()
    }

    Connections {
        target: sdkView.ecsSettings
        function onSettingChanged(setting, value) { column.refreshEcs() }
    }
    Connections {
        target: sdkView.targetsSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) { column.refreshChartOnly() }
    }
    Connections {
        target: sdkView.chartSettings
        ignoreUnknownSignals: true
        function onSettingChanged(setting, value) {
            column.refreshChartOnly()
            if (typeof ChartSettings !== "undefined" && setting === ChartSettings.CHART_OBJECTS_CURRENT_PRESET)
                column.refreshDisplayGroups()
        }
    }
    Connections {
        target: sdkView.radarSensorSettingsModel
        ignoreUnknownSignals: true
        function onIsRadarLayerOnChanged() { column.refreshChartOnly() }
    }
    Connections {
        target: sdkView.chartObjectsModel
        ignoreUnknownSignals: true
        function onDisplayGroupsVisibleChanged() { column.refreshDisplayGroups() }
    }
    Connections {
        target: Gui
        function onStdDisplayEnabledChanged(enabled) { column.stdDisplayOn = enabled }
    }
    Connections {
        target: sdkView.ownShip
        ignoreUnknownSignals: true
        function onAnchorWatchEnabledChanged(enabled) { column.anchorWatchOn = enabled }
    }

    width: buttonWidth + 8 * sdkView.sf
    color: styles.panelBackgroundAlt

    Flickable {
        id: scroller
        anchors.top: parent.top
        anchors.bottom: menuButton.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 4 * sdkView.sf
        anchors.bottomMargin: 4 * sdkView.sf
        contentHeight: buttons.implicitHeight
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: buttons
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4 * sdkView.sf

            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonLookAhead"
                source: column.imageBase + "Ahead.png"
                tooltipKey: "CENTER"
                enabled: sdkView.ownShip !== null
                onClicked: sdkView.centreOnOwnShip()
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonTracking"
                source: column.iconBase + (column.trackingEnabled ? "centre-on.svg" : "centre-off.svg")
                tooltipKey: column.trackingEnabled ? "OWNSHIP_CENTERED" : "OWNSHIP_OFF_CENTERED"
                checked: column.trackingEnabled
                onClicked: sdkView.setEcsValue(EcsSettings.OWNSHIP_TRACKING_ENABLED, !column.trackingEnabled)
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonMotion"
                source: column.imageBase + (column.motionMode === 0 ? "TM.png" : "RM.png")
                tooltipKey: column.motionMode === 0 ? "TM" : "RM"
                onClicked: sdkView.setEcsValue(EcsSettings.MOTION_MODE, column.motionMode === 0 ? 1 : 0)
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonCourse"
                source: column.imageBase + ["N.png", "Cup.png", "Course.png", "M.png"][Math.max(0, Math.min(3, column.orientation))]
                tooltipKey: ["N_UP", "C_UP", "H_UP", "R_UP"][Math.max(0, Math.min(3, column.orientation))]
                onClicked: if (typeof sdkView.checkoutChartOrientation === "function") sdkView.checkoutChartOrientation()
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonRadarMode"
                source: column.imageBase + "RadarMode.png"
                tooltipKey: "RADAR_MODE"
                enabled: sdkView.radarSensorSettingsModel !== null && sdkView.appModeManager !== null
                         && sdkView.radarSensorSettingsModel.currentRadarIndex !== -1
                checked: sdkView.radarModeOn
                onClicked: sdkView.switchRadarMode()
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonShowInfoObjects"
                source: column.imageBase + "Info.png"
                tooltipKey: "BTN_INFO_OBJ"
                enabled: sdkView.chartObjectsModel !== null
                checked: column.infoObjectsVisible
                onClicked: {
                    sdkView.chartObjectsModel.switchDisplayGroup("viewing_group.31030")
                    column.refreshDisplayGroups()
                }
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonAnchorWatch"
                source: column.imageBase + "Anchor.png"
                tooltipKey: "M_ANCHOR_WATCH"
                enabled: sdkView.ownShip !== null
                checked: column.anchorWatchOn || sdkView.anchorWatchDialog.visible
                onClicked: {
                    if (column.anchorWatchOn)
                        sdkView.ownShip.deactivateAnchorWatch()
                    else
                        sdkView.anchorWatchDialog.open()
                }
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonOperationalSettings"
                source: column.imageBase + "Quick_settings.png"
                tooltipKey: "BTN_OPER_SETTINGS"
                checked: sdkView.basement.visible && sdkView.basement.currentName === "OperationalSettings"
                onClicked: sdkView.showBasementWidget("OperationalSettings")
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonDR"
                source: column.iconBase + "DR.svg"
                tooltipKey: "BTN_DR_SETTINGS"
                onClicked: {
                    sdkView.showBasementWidget("Settings", true)
                    if (sdkView.settingsModel)
                        sdkView.settingsModel.changeNode("DR")
                }
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonMOB"
                source: column.imageBase + "MOB.png"
                tooltipKey: "MOB"
                enabled: sdkView.sarModel !== null
                checked: sdkView.sarModel !== null && sdkView.sarModel.isMOBActive === true
                iconColor: checked ? styles.alarmColor : styles.iconColor
                onClicked: sdkView.personOverboard()
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonEvent"
                source: column.imageBase + "Event.png"
                tooltipKey: "EVENT"
                enabled: sdkView.logbookEventsModel !== null
                onClicked: sdkView.logbookEventsModel.addEventMark()
            }
            SingleActionButton {
                size: column.buttonSize
                source: column.imageBase + "Help.png"
                tooltipKey: "M_HELP"
                checked: sdkView.basement.visible && sdkView.basement.currentName === "Help"
                onClicked: sdkView.showBasementWidget("Help")
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonSTD"
                source: column.imageBase + "STD.png"
                tooltipKey: "STND_DISP"
                checked: column.stdDisplayOn
                onClicked: {
                    var on = Gui.getSTDDisplayEnabled()
                    if (!on)
                        sdkView.basement.close()
                    Gui.setSTDDisplayEnabled(!on)
                }
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonCatzoc"
                source: column.imageBase + "Catzoc.png"
                tooltipKey: "BTN_CATZOC"
                enabled: sdkView.chartObjectsModel !== null
                checked: column.catzocVisible
                onClicked: {
                    // Each group on its own: the pair is shown while either of them is.
                    sdkView.chartObjectsModel.switchDisplayGroup("viewing_group.31010")
                    sdkView.chartObjectsModel.switchDisplayGroup("viewing_group.31011")
                    column.refreshDisplayGroups()
                }
            }
            SingleActionButton {
                size: column.buttonSize
                objectName: "buttonTargetsOff"
                source: column.imageBase + "TargetCross.png"
                tooltipKey: "BTN_ONLY_MAP"
                checked: column.chartOnly
                onClicked: column.switchChartOnly()
            }
        }
    }

    SingleActionButton {
        id: menuButton
        size: column.buttonSize
        objectName: "buttonMenu"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 4 * sdkView.sf
        source: column.imageBase + "Simple_menu.png"
        tooltipKey: "MENU"
        checked: column.menu !== null && column.menu.isOpen
        onClicked: if (column.menu) column.menu.toggle()
    }
}
