import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3
import "qrc:/common/qml/Alerts"
import "qrc:/common/qml/NavigationWidget"
import "qrc:/common/qml/Routes"
import "qrc:/common/qml/GroundCheck"
import "qrc:/common/qml/SDKControlElements"

// The panel at the right edge: the most dangerous alert, navigation data, the route channel
// and grounding-check indications, the stack of overview pages with its tab bar, and the
// cursor position. The route channel and grounding-check indications can move up over the
// chart (into `topSlot`) and back.
Rectangle {
    id: panel

    // Where an indication goes when moved up over the chart.
    property Item topSlot: null
    // "route", "gc" or empty: which indication stands in the top slot.
    property string movedUp: ""
    readonly property alias overviewScene: overviewPage.scene
    readonly property alias stack: stackOverview
    readonly property alias cursorWidget: cursor
    readonly property alias currentIndex: stackOverview.currentIndex
    readonly property Item routeChannelWidget: routeChannel
    readonly property Item groundCheckWidget: groundCheck

    // Titles and files of the overview pages; page 0 is the overview chart.
    readonly property var pageTitles: [qsTr("Overview"), qsTr("Nav. data"), qsTr("Echo"), qsTr("AIS"), qsTr("ARPA"),
                                       qsTr("Route"), qsTr("DSC Target"), qsTr("Radar Mode"), qsTr("Wind")]
    readonly property var pageSources: [
        "",
        "qrc:/common/qml/NavigationWidget/NavigationWidget.qml",
        "qrc:/common/qml/EchoSounder/EchoDiagramWidget.qml",
        "qrc:/common/qml/AisTarget/AISTargetWidget.qml",
        "qrc:/common/qml/Radar/RadarTargetWidget.qml",
        "qrc:/common/qml/Voyage/VoyageInfoWidget.qml",
        "qrc:/common/qml/AisTarget/UswStationTargetWidget.qml",
        "qrc:/common/qml/Radar/RadarModeControls.qml",
        "qrc:/common/qml/Weather/WindWidget.qml"
    ]
    readonly property var pageObjectNames: ["", "", "echoDiagram", "aisTArgetInfo", "radarTargetInfo",
                                            "voyageFullInfoWidget", "uswTargetInfo", "", "weatherWidget"]
    readonly property var pageProperties: [{}, { showDate: false, showDataChooser: false, reverseData: true },
                                           {}, {}, {}, {}, {}, {}, {}]

    // Which pages may be shown now.
    readonly property var pagesEnabled: {
        var devices = sdkView.externalDevices
        var radarSettings = sdkView.radarSensorSettingsModel
        return [
            true,
            true,
            devices ? devices.isEchoAvailable === true : false,
            devices ? devices.isAisAvailable === true : false,
            (devices ? devices.isArpaAvailable === true : false)
                || (radarSettings ? radarSettings.isArpaTrackerEnabled === true : false),
            sdkView.voyageProcessor ? sdkView.voyageProcessor.isVoyageActivated === true : false,
            devices ? devices.isUswStationAvailable === true : false,
            sdkView.radarModeOn,
            devices ? devices.isWeatherDeviceAvailable === true : false
        ]
    }
    onPagesEnabledChanged: if (!pagesEnabled[stackOverview.currentIndex]) moveTo(0)

    function moveTo(index) {
        if (index < 0 || index >= pageSources.length || index === stackOverview.currentIndex)
            return
        var current = stackOverview.currentIndex
        if (index === 0) {
            stackOverview.pop(null)
        } else {
            var properties = pageProperties[index]
            if (current === 0)
                stackOverview.push(pageSources[index], properties, StackView.PushTransition)
            else
                stackOverview.replace(pageSources[index], properties,
                                      index > current ? StackView.PushTransition : StackView.PopTransition)
            if (stackOverview.currentItem && pageObjectNames[index].length > 0)
                stackOverview.currentItem.objectName = pageObjectNames[index]
        }
        stackOverview.currentIndex = index
        if (sdkView.commonData)
            sdkView.commonData.setCommonData(CommonData.OPENED_OVERVIEW_WIDGET_INDEX, index)
    }
    function nextEnabled() {
        for (var i = stackOverview.currentIndex + 1; i < pagesEnabled.length; ++i)
            if (pagesEnabled[i])
                return i
        return -1
    }
    function previousEnabled() {
        for (var i = stackOverview.currentIndex - 1; i >= 0; --i)
            if (pagesEnabled[i])
                return i
        return -1
    }
    function moveNext() {
        var next = nextEnabled()
        if (next >= 0)
            moveTo(next)
    }
    function movePrevious() {
        var previous = previousEnabled()
        if (previous >= 0)
            moveTo(previous)
    }
    // A target chosen on the chart shows its page: 0 AIS, 1 ARPA, 2 DSC.
    function showTargetPage(type) {
        var index = type === 0 ? 3 : (type === 1 ? 4 : (type === 2 ? 6 : -1))
        if (index >= 0 && pagesEnabled[index] && stackOverview.currentIndex !== index)
            moveTo(index)
    }
    // The loupe shows page `index` on top of the overview.
    function showFromFirst(index) {
        moveTo(0)
        moveTo(index)
    }
    // The stored page, then a step to the next enabled page and one back: where those steps end
    // is worked out first and only that page is made, since every page made and popped again
    // would cost the start its creation.
    function restoreStoredPage() {
        var stored = sdkView.commonData
                ? Number(sdkView.commonData.getCommonData(CommonData.OPENED_OVERVIEW_WIDGET_INDEX)) : 0
        var index = isFinite(stored) && stored > 0 && stored < pageSources.length ? stored : 0
        for (var next = index + 1; next < pagesEnabled.length; ++next) {
            if (pagesEnabled[next]) {
                index = next
                break
            }
        }
        for (var previous = index - 1; previous >= 0; --previous) {
            if (pagesEnabled[previous]) {
                index = previous
                break
            }
        }
        if (index !== stackOverview.currentIndex)
            moveTo(index)
        else if (sdkView.commonData && stored !== index)
            sdkView.commonData.setCommonData(CommonData.OPENED_OVERVIEW_WIDGET_INDEX, index)
    }
    function moveWidget(which) {
        movedUp = movedUp === which ? "" : which
    }

    color: styles.panelBackground

    Connections {
        target: sdkView.targets
        ignoreUnknownSignals: true
        function onTargetSelected(type, foid) { panel.showTargetPage(type) }
    }
    Connections {
        target: sdkView.radarModeManager
        ignoreUnknownSignals: true
        function onIsRadarModeOnChanged() {
            if (sdkView.radarModeOn)
                panel.moveTo(7)
        }
    }

    Column {
        id: upper
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right

        AlertMostDangerousSmallView {
            objectName: "alertMostDangerousView"
            width: parent.width
            height: implicitHeight
        }
        NavigationWidget {
            objectName: "sideNavigationWidget"
            width: parent.width
            height: implicitHeight
            showDate: true
            showDataChooser: true
            reverseData: false
        }
        Rectangle { width: parent.width; height: 1; color: styles.lineColor }
        Item {
            id: routeSlot
            width: parent.width
            height: (panel.movedUp === "route" || !routeChannel.visible) ? 0 : 35 * sdkView.sf
        }
        Item {
            id: groundCheckSlot
            width: parent.width
            height: panel.movedUp === "gc" ? 0 : groundCheck.implicitHeight
        }
        Rectangle { width: parent.width; height: 1; color: styles.lineColor }
    }

    RouteChannelWidget {
        id: routeChannel
        parent: panel.movedUp === "route" && panel.topSlot ? panel.topSlot : routeSlot
        anchors.fill: parent
        MouseArea {
            anchors.fill: parent
            onClicked: panel.moveWidget("route")
        }
    }
    GroundCheckWidget {
        id: groundCheck
        parent: panel.movedUp === "gc" && panel.topSlot ? panel.topSlot : groundCheckSlot
        anchors.fill: parent
        MouseArea {
            anchors.fill: parent
            onClicked: panel.moveWidget("gc")
        }
    }

    StackView {
        id: stackOverview
        objectName: "stackOverview"
        property int currentIndex: 0

        anchors.top: upper.bottom
        anchors.bottom: moveToCoords.visible ? moveToCoords.top : tabBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        clip: true
        initialItem: overviewPage

        Component.onCompleted: panel.restoreStoredPage()
    }
    OverviewPage {
        id: overviewPage
        visible: false
    }

    MoveToCoordsWidget {
        id: moveToCoords
        visible: false
        anchors.bottom: tabBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: implicitHeight
    }

    Rectangle {
        id: tabBar
        objectName: "overviewTabBar"
        anchors.bottom: tabLine.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: tabs.implicitHeight + 8 * sdkView.sf
        color: styles.panelBackgroundAlt

        Rectangle {
            id: leftArrow
            objectName: "overviewPrevious"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 24 * sdkView.sf
            height: parent.height
            color: "transparent"
            enabled: stackOverview.currentIndex !== 0
            opacity: enabled ? 1 : 0.3
            Text { anchors.centerIn: parent; text: "\u25c0"; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            MouseArea { anchors.fill: parent; onClicked: panel.movePrevious() }
        }
        Flow {
            id: tabs
            anchors.left: leftArrow.right
            anchors.right: rightArrow.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4 * sdkView.sf

            Repeater {
                model: panel.pageTitles.length

                Rectangle {
                    objectName: "overviewTab" + index
                    visible: panel.pagesEnabled[index] === true
                    width: tabText.implicitWidth + 10 * sdkView.sf
                    height: 24 * sdkView.sf
                    radius: 3 * sdkView.sf
                    color: stackOverview.currentIndex === index ? styles.buttonPressed : styles.buttonBackground
                    border.color: styles.buttonBorder
                    Text {
                        id: tabText
                        anchors.centerIn: parent
                        text: panel.pageTitles[index]
                        color: styles.textColor
                        font.pixelSize: 12 * sdkView.sf
                        font.bold: stackOverview.currentIndex === index
                    }
                    MouseArea { anchors.fill: parent; onClicked: panel.moveTo(index) }
                }
            }
        }
        Rectangle {
            id: rightArrow
            objectName: "overviewNext"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 24 * sdkView.sf
            height: parent.height
            color: "transparent"
            enabled: panel.pagesEnabled && stackOverview.currentIndex >= 0 && panel.nextEnabled() >= 0
            opacity: enabled ? 1 : 0.3
            Text { anchors.centerIn: parent; text: "\u25b6"; color: styles.textColor; font.pixelSize: 14 * sdkView.sf }
            MouseArea { anchors.fill: parent; onClicked: panel.moveNext() }
        }
    }
    Rectangle {
        id: tabLine
        anchors.bottom: cursor.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: styles.lineColor
    }

    CursorWidget {
        id: cursor
        objectName: "cursorWidget"
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: implicitHeight
        onCoordinatesClicked: moveToCoords.visible = !moveToCoords.visible
    }
}
