import QtQuick 2.15
import QtQuick.Window 2.15
import QtGraphicalEffects 1.0
import VLMWindow 1.0
import SDKQMLGL 1.0
import vlm.settings 1.3
import HelpMethods 1.0
import Tooltips 1.0
import "qrc:/common/style"
import "qrc:/common/qml/Components/Dialogs"
import "qrc:/common/qml/MessageWidgets"
import "qrc:/common/qml/OffDialog"
import "qrc:/common/qml/Indication"
import "qrc:/common/qml/Voyage"
import "qrc:/common/qml/VirtKeyboard"
import "qrc:/common/qml/SDKControlElements"
import "qrc:/common/qml/Radar"
import "qrc:/common/qml/Navigation"
import "qrc:/common/qml/Navtex"
import "qrc:/Tarne/qml/Menu"
import "qrc:/Tarne/qml/SingleActionWidget"
import "qrc:/Tarne/qml/MainWindow"

// The console's one window: the main chart with its controls, the one-touch column and the
// menu at the left, the side panel at the right, the bottom pages, the dialogs and the modal
// layer. Every size is multiplied by `sf`, the GUI scale factor.
VLMWindow {
    id: sdkView

    objectName: "EcsWindow"
    flags: Qt.Window | Qt.WindowFullscreenButtonHint
    width: 1024
    height: 768
    color: "black"

    property real sf: Gui.scaleFactor
    property int palette: -1
    readonly property Item basement: basementArea
    readonly property Item anchorWatchDialog: anchorWatch
    property real minBasementSize: 200 * sf
    property real maxBasementSize: 0.75 * height
    readonly property bool isScreenBlocked: licenseDialog.visible
    // Once blocked, the blurs over the screen stay made.
    property bool screenWasBlocked: false
    property ListModel scalesModel: ListModel {
        ListElement { text: qsTr("Best Scale"); value: 0 }
        ListElement { text: qsTr("Fix Scale"); value: 1 }
        ListElement { text: "1 : 500"; value: 500 }
        ListElement { text: "1 : 1 000"; value: 1000 }
        ListElement { text: "1 : 2 500"; value: 2500 }
        ListElement { text: "1 : 4 000"; value: 4000 }
        ListElement { text: "1 : 8 000"; value: 8000 }
        ListElement { text: "1 : 12 000"; value: 12000 }
        ListElement { text: "1 : 25 000"; value: 25000 }
        ListElement { text: "1 : 45 000"; value: 45000 }
        ListElement { text: "1 : 90 000"; value: 90000 }
        ListElement { text: "1 : 180 000"; value: 180000 }
        ListElement { text: "1 : 350 000"; value: 350000 }
        ListElement { text: "1 : 700 000"; value: 700000 }
        ListElement { text: "1 : 1 500 000"; value: 1500000 }
        ListElement { text: "1 : 3 000 000"; value: 3000000 }
        ListElement { text: "1 : 6 000 000"; value: 6000000 }
        ListElement { text: "1 : 12 000 000"; value: 12000000 }
        ListElement { text: "1 : 25 000 000"; value: 25000000 }
        ListElement { text: "1 : 45 000 000"; value: 45000000 }
        ListElement { text: "1 : 100 000 000"; value: 100000000 }
    }

    // The models and components behind the window. A subsystem that is not there leaves its
    // entry null, and the controls that need it are disabled instead of failing.
    readonly property var ecsSettings: Settings ? Settings.ECS : null
    readonly property var chartSettings: Settings ? Settings.Chart : null
    readonly property var targetsSettings: Settings ? Settings.Targets : null
    readonly property var commonData: Settings ? Settings.Common : null
    readonly property var messagesModel: typeof MessagesModel !== "undefined" ? MessagesModel : null
    readonly property var externalDevices: typeof ExternalDevices !== "undefined" ? ExternalDevices : null
    readonly property var ownShip: typeof OwnShip !== "undefined" ? OwnShip : null
    readonly property var targets: typeof Targets !== "undefined" ? Targets : null
    readonly property var voyageProcessor: typeof VoyageProcessor !== "undefined" ? VoyageProcessor : null
    readonly property var uswStationModel: typeof UswStationModel !== "undefined" ? UswStationModel : null
    readonly property var appModeManager: typeof AppModeManager !== "undefined" ? AppModeManager : null
    readonly property var radarModeManager: typeof RadarModeMng !== "undefined" ? RadarModeMng : null
    readonly property var radarSensorSettingsModel: typeof RadarSensorSettingsModel !== "undefined" ? RadarSensorSettingsModel : null
    readonly property var chartObjectsModel: typeof ChartObjectsModel !== "undefined" ? ChartObjectsModel : null
    readonly property var settingsModel: typeof SettingsModel !== "undefined" ? SettingsModel : null
    readonly property var sarModel: typeof SARModel !== "undefined" ? SARModel : null
    readonly property var logbookEventsModel: typeof LogbookEventsModel !== "undefined" ? LogbookEventsModel : null
    readonly property var commonModel: typeof CommonModel !== "undefined" ? CommonModel : null
    readonly property var licensesModel: typeof LicensesModel !== "undefined" ? LicensesModel : null
    readonly property var docsModel: typeof DocsModel !== "undefined" ? DocsModel : null
    readonly property var toolsModel: typeof ToolsModel !== "undefined" ? ToolsModel : null
    readonly property var keyboardModel: typeof KeyboardModel !== "undefined" ? KeyboardModel : null
    readonly property var objectTreeModel: typeof ObjectTreeModel !== "undefined" ? ObjectTreeModel : null
    readonly property var alertModel: typeof AlertModel !== "undefined" ? AlertModel : null
    readonly property var passwordController: typeof PasswordController !== "undefined" ? PasswordController : null
    readonly property var tooltips: typeof TooltipControllerObj !== "undefined" ? TooltipControllerObj : null
    readonly property bool radarModeOn: radarModeManager !== null && radarModeManager.isRadarModeOn === true
    readonly property bool touchScreen: touchScreenSetting
    property bool touchScreenSetting: false
    property int overviewWidth: 150

    function ecsValue(key) {
        return ecsSettings ? ecsSettings.getSetting(key) : undefined
    }
    function setEcsValue(key, value) {
        if (ecsSettings)
            ecsSettings.setSetting(key, value, true)
    }
    // The spelled-out text of an abbreviation key while abbreviation tooltips are on.
    function tooltipText(key) {
        if (!tooltips || key.length === 0 || tooltips.enabled !== true || typeof TooltipController === "undefined")
            return ""
        return tooltips.getAbbrevStr(TooltipController[key])
    }

    function showBasementWidget(name, forceOpen) {
        basementArea.showBasementWidget(name, forceOpen === true)
    }
    // The NAVTEX message beside the user chart's dictionary, the editor cleared for a new object.
    function openUserChartFromNavtex() {
        navtexWindow.open()
        basementArea.showBasementWidget("ManualUpdateRoot", true)
        var root = basementArea.pageItem("ManualUpdateRoot")
        if (root)
            root.openUserChartDictionary()
    }
    function openComponentAsModal(component) {
        return modalLayer.open(component)
    }
    function closeComponentAsModal() {
        modalLayer.close()
    }

    // Chart scales: the list values from 500 up, as the zoom buttons and shortcuts step them.
    function sceneByName(name) {
        return name === "overview" ? sidePanel.overviewScene : sceneFBO
    }
    function sceneScaleOf(scene) {
        return (scene && typeof scene.sceneScale === "function") ? Number(scene.sceneScale()) : NaN
    }
    function setSceneScaleOf(scene, value) {
        if (scene && typeof scene.setSceneScale === "function")
            scene.setSceneScale(value)
    }
    function nextLargerScale(current) {
        for (var i = 0; i < scalesModel.count; ++i) {
            var value = scalesModel.get(i).value
            if (value >= 500 && value > current)
                return value
        }
        return NaN
    }
    function nextSmallerScale(current) {
        for (var i = scalesModel.count - 1; i >= 0; --i) {
            var value = scalesModel.get(i).value
            if (value < current)
                return Math.max(500, value)
        }
        return NaN
    }
    function increaseScale(name) {
        var scene = sceneByName(name)
        var current = sceneScaleOf(scene)
        var next = isNaN(current) ? NaN : nextLargerScale(current)
        if (!isNaN(next))
            setSceneScaleOf(scene, next)
    }
    function decreaseScale(name) {
        var scene = sceneByName(name)
        var current = sceneScaleOf(scene)
        var next = isNaN(current) ? NaN : nextSmallerScale(current)
        if (!isNaN(next))
            setSceneScaleOf(scene, next)
    }
    function centreOnOwnShip() {
        if (!ownShip)
            return
        var position = ownShip.position()
        if (typeof sceneFBO.setGeoCenter === "function")
            sceneFBO.setGeoCenter(position)
        else
            sceneFBO.center = position
    }
    function switchRadarMode() {
        if (!appModeManager)
            return
        // Application modes: 0 chart (ECS), 1 radar.
        var chartMode = typeof AppModes !== "undefined" ? AppModes.ECS : 0
        var radarMode = typeof AppModes !== "undefined" ? AppModes.Radar : 1
        appModeManager.activateMode(radarModeOn ? chartMode : radarMode)
    }
    function personOverboard() {
        if (!sarModel)
            return
        if (sarModel.isMOBActive === true) {
            mobOffDlg.open()
        } else if (sarModel.isOwnShipPositionValid()) {
            sarModel.activateMOB()
        } else {
            mobPositionDlg.open()
        }
    }
    function refreshEcsMirrors() {
        touchScreenSetting = ecsValue(EcsSettings.SYSTEM_IS_TOUCH_SCREEN) === true
        var width = Number(ecsValue(EcsSettings.OVERVIEW_WIDGET_WIDTH))
        overviewWidth = (isFinite(width) && width > 0) ? width : 150
    }

    Component.onCompleted: {
        palette = Number(ecsValue(EcsSettings.SYSTEM_DISPLAY_PALETTE))
        refreshEcsMirrors()
    }

    Connections {
        target: sdkView.ecsSettings
        function onSettingChanged(setting, value) {
            if (setting === EcsSettings.SYSTEM_DISPLAY_PALETTE)
                sdkView.palette = Number(value)
            else if (setting === EcsSettings.SYSTEM_IS_TOUCH_SCREEN || setting === EcsSettings.OVERVIEW_WIDGET_WIDTH)
                sdkView.refreshEcsMirrors()
        }
    }
    Connections {
        target: Gui
        function onOpenWidget(widget) {
            if (widget === "OffDialog")
                offDialog.open()
            else if (widget === "adminPassDialog")
                adminPassDialog.open()
            else
                sdkView.showBasementWidget(widget)
        }
        function onOpenMenu() {
            menuWidget.toggle()
        }
    }
    Connections {
        target: sdkView
        ignoreUnknownSignals: true
        function onOpenRadialMenu(pos) {
            radialMenu.openInCoords(pos.x, pos.y)
        }
        function onCloseRadialMenu() {
            radialMenu.close()
        }
        function onShowEventEditWidget(pos, number, name, text) {
            operationalMarkEdit.show(pos.x, pos.y, number, name, text)
        }
        function onShowObjectSelectionMenu(pos, objects) {
            contextMenu.open(pos.x + 20 * sdkView.sf, pos.y, objects)
        }
        function onCloseObjectSelectionMenu() {
            contextMenu.close()
        }
        function onShowCustomButton(pos, text) {
            customButton.x = pos.x
            customButton.y = pos.y
            customButton.text = text.length > 0 ? text : qsTr("Delete")
            customButton.visible = true
        }
        function onHideCustomButton() {
            customButton.visible = false
        }
        function onCursorGeoPositionChanged(coordinate, bearingFromOwnship, distFromOwnship) {
            cursorWidget.latitudeText = helpMethods.latToString(coordinate.latitude)
            cursorWidget.longitudeText = helpMethods.lonToString(coordinate.longitude)
            cursorWidget.bearing = bearingFromOwnship
            cursorWidget.distance = distFromOwnship
        }
        function onIncreaseSceneScale(scene) {
            sdkView.increaseScale(scene)
        }
        function onDecreaseSceneScale(scene) {
            sdkView.decreaseScale(scene)
        }
        function onShowMFWIndex(index) {
            sidePanel.showFromFirst(index)
        }
    }
    Connections {
        target: sdkView.objectTreeModel
        ignoreUnknownSignals: true
        function onOpenObjectInfo() {
            sdkView.showBasementWidget("ObjectInfo")
        }
    }
    Connections {
        target: sdkView.appModeManager
        ignoreUnknownSignals: true
        function onAppModeChanged(mode) {
            var radarMode = typeof AppModes !== "undefined" ? AppModes.Radar : 1
            radialMenu.buttons = mode === radarMode ? radialMenu.radarButtons : radialMenu.chartButtons
        }
    }

    Style {
        id: styles
        palette: sdkView.palette
    }
    HelpMethods {
        id: helpMethods
    }
    FontLoader { id: fontBold; source: "qrc:/common/fonts/current/Bold.ttf" }
    FontLoader { id: fontRegular; source: "qrc:/common/fonts/current/Regular.ttf" }
    FontLoader { id: fontMedium; source: "qrc:/common/fonts/current/Medium.ttf" }
    FontLoader { id: fontSemiBold; source: "qrc:/common/fonts/current/SemiBold.ttf" }
    FontLoader { id: fontDroid; source: "qrc:/common/fonts/current/Mono.ttf" }

    // Top left: the indication bar and the slot for one indication moved up from the side panel.
    TopIndication {
        id: topIndication
        objectName: "topIndication"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: sidePanel.left
        height: implicitHeight
    }
    Item {
        id: topSlot
        objectName: "topSlot"
        anchors.top: topIndication.bottom
        anchors.left: singleAction.right
        anchors.right: sidePanel.left
        // Room only for an indication that is up and shown: a hidden one leaves the chart whole.
        height: {
            for (var i = 0; i < children.length; ++i) {
                if (children[i].visible)
                    return 35 * sdkView.sf
            }
            return 0
        }
    }

    SingleActionWidget {
        id: singleAction
        objectName: "singleActionWidget"
        // Over the menu, which slides out from under it.
        z: menuWidget.z + 1
        anchors.top: topIndication.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        menu: menuWidget
    }

    SceneFBO {
        id: sceneFBO
        objectName: "main"
        anchors.top: topSlot.bottom
        anchors.left: singleAction.right
        anchors.right: sidePanel.left
        anchors.bottom: parent.bottom

        Column {
            id: columnMessages
            objectName: "columnMessages"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8 * sdkView.sf
            spacing: 6 * sdkView.sf

            MessageWidget {
                objectName: "temproraryMessageWidget"
                messagesModel: sdkView.messagesModel
                sf: sdkView.sf
                styles: styles
            }
            PermanentMessageWidget {
                objectName: "permanentMessageWidget"
                messagesModel: sdkView.messagesModel
                sf: sdkView.sf
                styles: styles
            }
        }

        OperationalMarkEdit {
            id: operationalMarkEdit
            objectName: "operationalMarkEdit"
        }
        RadialStateMenu {
            id: radialMenu
            objectName: "radialStateMenu"
            readonly property var chartButtons: [VLMWindow.ViewingState, VLMWindow.ERBLState, VLMWindow.ZoomToolState,
                VLMWindow.ObjectinspectorState, VLMWindow.LoupeToolState, VLMWindow.ARPAState]
            readonly property var radarButtons: [VLMWindow.ViewingState, VLMWindow.ObjectinspectorState,
                VLMWindow.ERBLState, VLMWindow.ARPAState]
            maxHeight: 230 * sdkView.sf
            paletteName: sdkView.palette === 0 ? "Day" : (sdkView.palette === 1 ? "Dusk" : "Night")
            buttons: chartButtons
            onSelectedState: function(selectedStateType) {
                if (typeof sdkView.activateState === "function")
                    sdkView.activateState(selectedStateType)
                currentStateType = selectedStateType
                visible = false
            }
        }
        Rectangle {
            id: customButton
            objectName: "customButton"
            property string text: qsTr("Delete")
            visible: false
            width: (customText.implicitWidth + 10) * sdkView.sf
            height: 35 * sdkView.sf
            radius: 4 * sdkView.sf
            color: customArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                id: customText
                anchors.centerIn: parent
                text: customButton.text
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
            }
            MouseArea {
                id: customArea
                anchors.fill: parent
                onClicked: {
                    customButton.visible = false
                    if (typeof sdkView.customButtonClicked === "function")
                        sdkView.customButtonClicked()
                }
            }
        }
        Rectangle {
            id: targetActivation
            objectName: "targetActivationButton"
            property bool activate: true
            property var foid: null
            visible: false
            width: activationText.implicitWidth + 24 * sdkView.sf
            height: 36 * sdkView.sf
            radius: 4 * sdkView.sf
            color: activationArea.pressed ? styles.buttonPressed : styles.buttonBackground
            border.color: styles.buttonBorder
            Text {
                id: activationText
                anchors.centerIn: parent
                text: targetActivation.activate ? qsTr("Activate") : qsTr("Deactivate")
                color: styles.textColor
                font.pixelSize: 14 * sdkView.sf
            }
            MouseArea {
                id: activationArea
                anchors.fill: parent
                onClicked: {
                    // The button does what it says: "Activate" wakes the target, "Deactivate"
                    // puts it to sleep.
                    if (sdkView.targets)
                        sdkView.targets.setTargetActive(targetActivation.foid, targetActivation.activate)
                    targetActivation.visible = false
                }
            }
            Connections {
                target: sdkView.targets
                ignoreUnknownSignals: true
                function onSetAISActivateVisible(activate, x, y, foid, visible) {
                    if (!visible) {
                        targetActivation.visible = false
                        return
                    }
                    targetActivation.activate = activate
                    targetActivation.foid = foid
                    targetActivation.x = x - targetActivation.width / 2
                    targetActivation.y = y - 30 - targetActivation.height / 2
                    targetActivation.visible = true
                }
            }
        }
        ContextMenu {
            id: contextMenu
            objectName: "objectSelectionMenu"
            onItemPicked: function(index) {
                if (typeof sdkView.objectSelectionMenuSelected === "function")
                    sdkView.objectSelectionMenuSelected(index)
            }
        }
        AzimuthCircle {
            anchors.fill: parent
            visible: sdkView.radarModeOn
        }
        AnchorWatchDialog {
            id: anchorWatch
            anchors.horizontalCenter: parent.horizontalCenter
            y: (voyageWidget.visible ? voyageWidget.y : (basementArea.visible ? basementArea.y : sdkView.height))
               - sceneFBO.y - height - 8 * sdkView.sf
        }
    }
    Connections {
        target: sceneFBO
        ignoreUnknownSignals: true
        function onSceneScaleChanged(scale) {
            Gui.sceneScaleChanged("main", scale)
        }
        function onSceneCenterChanged() {
            Gui.scenePositionChanged("main", sceneFBO.center)
        }
    }

    // Bottom: the voyage panel over the bottom pages.
    VoyageWidget {
        id: voyageWidget
        objectName: "voyageWidget"
        visible: sdkView.voyageProcessor !== null && sdkView.voyageProcessor.isVoyageActivated === true
        anchors.left: singleAction.right
        anchors.right: sidePanel.left
        anchors.bottom: basementArea.visible ? basementArea.top : parent.bottom
        height: implicitHeight
    }
    Basement {
        id: basementArea
        anchors.left: singleAction.right
        anchors.right: sidePanel.left
        anchors.bottom: parent.bottom
        minSize: sdkView.minBasementSize
        maxSize: sdkView.maxBasementSize
        touchScreen: sdkView.touchScreen
    }

    SidePanel {
        id: sidePanel
        objectName: "rightLayout"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Math.min(sdkView.overviewWidth, sdkView.width / 2) * sdkView.sf
        topSlot: topSlot
    }
    // The ids the pages reach the side panel's parts by.
    readonly property Item rightLayout: sidePanel
    readonly property Item stackOverview: sidePanel.stack
    readonly property Item cursorWidget: sidePanel.cursorWidget

    MenuWidget {
        id: menuWidget
        objectName: "menuWidget"
        z: 50
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4 * sdkView.sf
        openX: singleAction.x + singleAction.width
        maxHeight: sdkView.height - topIndication.height - 8 * sdkView.sf
        shownPage: basementArea.visible ? basementArea.currentName : ""
        offDialogVisible: offDialog.visible
        onPageChosen: function(page) {
            sdkView.showBasementWidget(page)
            close()
        }
        onOffChosen: offDialog.open()
    }
    onIsScreenBlockedChanged: {
        if (isScreenBlocked) {
            screenWasBlocked = true
            menuWidget.close()
        }
    }

    VirtualKbdWidget {
        objectName: "virtualKeyboard"
        z: 60
        visible: sdkView.keyboardModel !== null && sdkView.keyboardModel.isKeyboardVisible === true
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: implicitHeight
    }

    // While the licence document is shown everything else lies blurred under it. The blurs are
    // made when the screen is first blocked, not with the window: the start has no need of them.
    Loader {
        z: 70
        anchors.fill: parent
        active: sdkView.screenWasBlocked || sdkView.isScreenBlocked
        sourceComponent: Component {
            Item {
                Repeater {
                    model: [sidePanel, sceneFBO, basementArea, topIndication, singleAction]
                    FastBlur {
                        x: modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: modelData.height
                        source: modelData
                        radius: 32
                        visible: sdkView.isScreenBlocked && modelData.visible
                        MouseArea {
                            anchors.fill: parent
                            hoverEnabled: true
                            onWheel: function(wheel) { wheel.accepted = true }
                        }
                    }
                }
            }
        }
    }

    ModalLayer {
        id: modalLayer
        objectName: "modalLayer"
    }

    NavtexModalWindow {
        id: navtexWindow
        objectName: "navtexWindow"
        z: 950
        // Beside the chart's centre, where the object being drawn lies.
        x: parent.width - width - 20 * sdkView.sf
        y: 60 * sdkView.sf
    }
    RadarOscWindow {
        id: radarOscWindow
        objectName: "windowOsc"
        z: 950
    }
    SimpleDialog {
        id: mobOffDlg
        objectName: "pobDialog"
        sf: sdkView.sf
        styles: styles
        title: qsTr("Deactivate POB?")
        applyText: qsTr("Yes")
        onApplied: {
            if (sdkView.sarModel)
                sdkView.sarModel.deactivateMOB()
            close()
        }
    }
    SimpleDialog {
        id: mobPositionDlg
        objectName: "mobPositionDialog"
        sf: sdkView.sf
        styles: styles
        title: qsTr("Position of the vessel is required to activate POB")
        applyText: qsTr("Ok")
        cancelVisible: false
        onApplied: close()
    }
    MOBOffDialog {
        id: mobOffDialog
        objectName: "mobOffDialog"
        sf: sdkView.sf
        styles: styles
        sarModel: sdkView.sarModel
    }
    PasswordDialog {
        id: adminPassDialog
        objectName: "adminPassDialog"
        sf: sdkView.sf
        styles: styles
        passwordController: sdkView.passwordController
        title: qsTr("Enter password for admin privileges:")
        applyText: qsTr("Apply")
        onApplied: {
            if (confirmed)
                Gui.setIsAdminPrivilegesEnabled(true)
        }
    }
    // Another workstation asks this master for its role; withdrawn when the request times out.
    SimpleDialog {
        id: masterRequestDialog
        objectName: "masterRequestDialog"
        sf: sdkView.sf
        styles: styles
        title: qsTr("Request for the «Master» role")
        applyText: qsTr("Hand over")
        cancelText: qsTr("Refuse")
        onApplied: {
            close()
            MasterSlaveHandler.replyMasterRequest(true)
        }
        onCancelled: MasterSlaveHandler.replyMasterRequest(false)
        Connections {
            target: typeof MasterSlaveHandler !== "undefined" ? MasterSlaveHandler : null
            function onMasterRequestReceived(name, sfi) {
                if (name === "" && sfi === "") {
                    masterRequestDialog.close()
                    return
                }
                masterRequestDialog.text = qsTr("Workstation %1 (SFI %2) asks for the «Master» role.").arg(name).arg(sfi)
                masterRequestDialog.open()
            }
        }
    }
    OffDialog {
        id: offDialog
        objectName: "offDialog"
        z: 1100
        sf: sdkView.sf
        styles: styles
        commonModel: sdkView.commonModel
    }
    LicenseDialog {
        id: licenseDialog
        objectName: "licenseDialog"
        z: 1200
        sf: sdkView.sf
        styles: styles
        licensesModel: sdkView.licensesModel
        commonModel: sdkView.commonModel
        ecsSettings: sdkView.ecsSettings
    }
}
