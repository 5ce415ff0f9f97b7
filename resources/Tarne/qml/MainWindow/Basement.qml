import QtQuick 2.15
import vlm.settings 1.3

// The bottom page area. Holds one page at a time, by object name; remembers the page and its
// height in common data so both come back after a restart. Pages load when first shown.
Item {
    id: basement

    property real minSize: 200 * sdkView.sf
    property real maxSize: 400 * sdkView.sf
    property bool touchScreen: false
    // Object name of the shown page; empty when none.
    property string currentName: ""
    readonly property real dragBarHeight: (touchScreen ? 20 : 5) * sdkView.sf

    // The pages, by object name, with the QML file of each.
    readonly property var pages: [
        { name: "navtexWidget", source: "qrc:/common/qml/Navtex/NavtexWidget.qml" },
        { name: "alertsWidget", source: "qrc:/common/qml/Alerts/AlertsWidget.qml" },
        { name: "SencWidget", source: "qrc:/common/qml/SencWidget/SencWidget.qml" },
        { name: "ObservationWidget", source: "qrc:/common/qml/Observation/ObservationWidget.qml" },
        { name: "Settings", source: "qrc:/common/qml/Settings/SettingsWidget.qml" },
        { name: "Routes", source: "qrc:/common/qml/Routes/RoutesWidget.qml" },
        { name: "Logbook", source: "qrc:/common/qml/LogbookWidget/LogbookWidget.qml" },
        { name: "ObjectInfo", source: "qrc:/common/qml/ObjectInfo/ObjectInfoWidget.qml" },
        { name: "Markers", source: "qrc:/common/qml/Markers/MarkersWidget.qml" },
        { name: "Help", source: "qrc:/common/qml/Help/HelpWidget.qml" },
        { name: "ManualUpdateRoot", source: "qrc:/common/qml/ManualUpdates/ManualUpdateRoot.qml" },
        { name: "Radar", source: "qrc:/common/qml/Radar/Radar.qml" },
        { name: "OperationalSettings", source: "qrc:/common/qml/Settings/ZephraSettingsPages/OperationalSettings.qml" },
        { name: "TargetsTableWidget", source: "qrc:/common/qml/Targets/TargetsTableWidget.qml" },
        { name: "SAR", source: "qrc:/common/qml/SAR/SARWidget.qml" }
    ]

    function common() {
        return sdkView.commonData
    }
    function storedHeight() {
        var common = basement.common()
        var value = common ? Number(common.getCommonData(CommonData.BASEMENT_WIDGET_HEIGHT)) : NaN
        return (isFinite(value) && value > 0) ? value : minSize
    }
    function clampHeight(value) {
        return Math.max(minSize, Math.min(maxSize, value))
    }
    function pageLoader(name) {
        for (var i = 0; i < loaders.count; ++i) {
            var loader = loaders.itemAt(i)
            if (loader && loader.objectName === name)
                return loader
        }
        return null
    }
    // Leaving a page takes its highlights off the chart.
    function leavePage(name) {
        if (name === "ObjectInfo" && sdkView.objectTreeModel)
            sdkView.objectTreeModel.clearHighlight()
        else if (name === "alertsWidget" && sdkView.alertModel
                 && typeof sdkView.alertModel.clearHighlightHazard === "function")
            sdkView.alertModel.clearHighlightHazard()
        var loader = pageLoader(name)
        if (loader)
            loader.visible = false
    }

    function showBasementWidget(name, forceOpen) {
        visible = true
        var common = basement.common()
        if (common)
            common.setCommonData(CommonData.OPENED_BASEMENT_WIDGET, name)
        if (currentName === name && currentName.length > 0) {
            if (name !== "ObjectInfo" && !forceOpen)
                hideBasement()
            return
        }
        if (currentName.length > 0)
            leavePage(currentName)
        currentName = name
        var loader = pageLoader(name)
        if (loader) {
            loader.active = true
            loader.visible = true
        }
    }
    // The page shown under the name; null before it was first shown.
    function pageItem(name) {
        var loader = pageLoader(name)
        return loader ? loader.item : null
    }
    function hideBasement() {
        if (currentName.length > 0)
            leavePage(currentName)
        currentName = ""
        visible = false
    }
    function close() {
        hideBasement()
        var common = basement.common()
        if (common)
            common.setCommonData(CommonData.OPENED_BASEMENT_WIDGET, "")
    }
    function minimize() {
        height = minSize
    }
    function maximize() {
        height = maxSize
    }

    objectName: "basement"
    visible: false
    height: minSize

    onVisibleChanged: if (visible) height = clampHeight(storedHeight())
    onHeightChanged: {
        var common = basement.common()
        if (visible && common)
            common.setCommonData(CommonData.BASEMENT_WIDGET_HEIGHT, Math.round(height))
    }
    // A height the new limits no longer allow goes back to the minimum.
    onMinSizeChanged: if (height !== 0 && (height < minSize || height > maxSize)) height = minSize
    onMaxSizeChanged: if (height !== 0 && (height < minSize || height > maxSize)) height = minSize

    Rectangle {
        anchors.fill: parent
        color: styles.panelBackground
    }
    // The wheel stops here: the chart under the pages must not zoom.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        onWheel: function(wheel) { wheel.accepted = true }
    }

    Item {
        id: basementLayout
        objectName: "basementLayout"
        anchors.fill: parent
        anchors.topMargin: basement.dragBarHeight

        Repeater {
            id: loaders
            model: basement.pages

            Loader {
                objectName: modelData.name
                anchors.fill: parent
                active: false
                visible: false
                source: modelData.source
            }
        }
    }

    Rectangle {
        id: dragBar
        objectName: "basementDragBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: basement.dragBarHeight
        color: styles.lineColor

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
            preventStealing: true
            onPositionChanged: function(mouse) {
                if (!pressed)
                    return
                var inWindow = mapToItem(null, mouse.x, mouse.y)
                var fromBottom = sdkView.height - inWindow.y + basement.dragBarHeight / 2
                basement.height = basement.clampHeight(fromBottom)
            }
        }
    }
}
