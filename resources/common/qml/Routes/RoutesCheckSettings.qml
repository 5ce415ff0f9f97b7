import QtQuick 2.15
import QtQuick.Controls 2.15

// The check settings of the route being edited: the values the permitted lateral displacement
// is computed from, and the criteria the check looks for. Nothing is applied before "Save".
Item {
    id: page

    objectName: "routesCheckSettingsPage"

    readonly property var editModel: typeof RoutesEditModel !== "undefined" ? RoutesEditModel : null
    readonly property var listModel: typeof RoutesListModel !== "undefined" ? RoutesListModel : null
    readonly property real sf: sdkView.sf
    readonly property int fontSize: 14 * sf
    readonly property color invalidColor: "#C11C1C"
    // The window's palette, for the boxes, whose own property has the same name.
    readonly property var pageStyles: styles

    // The ticks of the twenty criteria and of the buoy check, by key, as the page holds them.
    property var ticks: ({})
    readonly property var specialAreas: [
        { key: "201", text: qsTr("Anchorage area") },
        { key: "202", text: qsTr("Caution area") },
        { key: "203", text: qsTr("Military practice area") },
        { key: "204", text: qsTr("Marine farm/aquaculture") },
        { key: "205", text: qsTr("Seaplane landing area") },
        { key: "206", text: qsTr("Inshore traffic zone") },
        { key: "207", text: qsTr("Offshore production area") },
        { key: "208", text: qsTr("Restricted area") },
        { key: "209", text: qsTr("Areas to be avoided") },
        { key: "210", text: qsTr("PSSA (Particularly Sensitive Sea Area)") },
        { key: "211", text: qsTr("Submarine transit lane") },
        { key: "212", text: qsTr("Traffic separation zone") }
    ]
    readonly property var userAreas: [
        { key: "401", text: qsTr("Anchorage area, cargo transhipment area, fishery zone") },
        { key: "402", text: qsTr("Marine Protected areas, Dumping ground, Incineration areas,\nPipeline areas, Precautionary areas, Cable areas,\nFairway, Territorial sea areas") },
        { key: "403", text: qsTr("Ferry route, Deep water route centerline") },
        { key: "404", text: qsTr("Miscellaneous (Depth contour, Continental shelf area,\nExclusive economic zone)") }
    ]
    readonly property var singleKeys: ["100", "300"]

    function keyboardShown(shown) {
        if (typeof KeyboardModel !== "undefined" && KeyboardModel)
            KeyboardModel.isKeyboardVisible = shown
    }
    function tick(key) { return ticks[key] === true }
    function setTick(key, on) {
        var next = Object.assign({}, ticks)
        next[key] = on
        ticks = next
    }
    function groupState(items) {
        var on = 0
        for (var i = 0; i < items.length; ++i)
            on += tick(items[i].key) ? 1 : 0
        return on === 0 ? Qt.Unchecked : (on === items.length ? Qt.Checked : Qt.PartiallyChecked)
    }
    function setGroup(items, on) {
        var next = Object.assign({}, ticks)
        for (var i = 0; i < items.length; ++i)
            next[items[i].key] = on
        ticks = next
    }
    function load() {
        var settings = editModel ? editModel.getRouteCheckSettings() : ({})
        var loaded = {}
        var keys = singleKeys.concat(["200", "400", "IS_NEED_BOUY_CHECK"])
        for (var i = 0; i < specialAreas.length; ++i)
            keys.push(specialAreas[i].key)
        for (var j = 0; j < userAreas.length; ++j)
            keys.push(userAreas[j].key)
        for (var k = 0; k < keys.length; ++k)
            loaded[keys[k]] = settings[keys[k]] === true
        ticks = loaded
        catzoc.value = settings["CATZOC"] !== undefined ? Math.round(Number(settings["CATZOC"])) : 0
        skp.value = settings["SKP"] !== undefined ? Math.round(Number(settings["SKP"]) * 10) : 0
        minimumDistance.value = settings["MINIMUM_DISTANCE"] !== undefined
                ? Math.round(Number(settings["MINIMUM_DISTANCE"])) : 0
    }
    // The twenty criteria; a group counts as on while any of its members is, so that the
    // members ticked in a partly ticked group are still looked for.
    function criteria() {
        var map = {}
        for (var i = 0; i < singleKeys.length; ++i)
            map[singleKeys[i]] = tick(singleKeys[i])
        for (var j = 0; j < specialAreas.length; ++j)
            map[specialAreas[j].key] = tick(specialAreas[j].key)
        for (var k = 0; k < userAreas.length; ++k)
            map[userAreas[k].key] = tick(userAreas[k].key)
        map["200"] = groupState(specialAreas) !== Qt.Unchecked
        map["400"] = groupState(userAreas) !== Qt.Unchecked
        return map
    }
    function save() {
        if (!catzoc.acceptable || !skp.acceptable || !minimumDistance.acceptable)
            return
        if (editModel)
            editModel.setRouteCheckSettings(catzoc.value, minimumDistance.value, skp.value / 10,
                                            tick("IS_NEED_BOUY_CHECK"), criteria())
        if (listModel)
            listModel.setWidgetMode(1)
    }
    function cancel() {
        if (listModel)
            listModel.setWidgetMode(listModel.getPrevWidgetMode())
    }

    Component.onCompleted: load()

    // A spin box of whole or tenth metres whose text turns red while it is not a value in range.
    component MetreSpinBox: SpinBox {
        id: spin
        property int decimals: 0
        readonly property real factor: Math.pow(10, decimals)
        readonly property bool acceptable: contentItem.acceptableInput
        editable: true
        stepSize: 1
        font.pixelSize: page.fontSize
        width: 130 * page.sf
        validator: DoubleValidator {
            bottom: spin.from / spin.factor
            top: spin.to / spin.factor
            decimals: spin.decimals
            notation: DoubleValidator.StandardNotation
            locale: "C"
        }
        textFromValue: function(v) { return (v / factor).toFixed(decimals) }
        valueFromText: function(t) { return Math.round(Number(t) * factor) }
        contentItem: TextInput {
            text: spin.displayText
            font: spin.font
            color: acceptableInput ? styles.textColor : page.invalidColor
            horizontalAlignment: Qt.AlignHCenter
            verticalAlignment: Qt.AlignVCenter
            readOnly: !spin.editable
            validator: spin.validator
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            selectByMouse: true
            onActiveFocusChanged: page.keyboardShown(activeFocus)
        }
    }

    Text {
        id: title
        objectName: "checkSettingsTitle"
        x: 10 * page.sf
        height: 34 * page.sf
        verticalAlignment: Text.AlignVCenter
        text: qsTr("Route Check Settings: ") + (page.editModel ? page.editModel.editRouteName() : "")
        font.pixelSize: 16 * page.sf
        font.bold: true
        color: styles.textColor
    }

    Flickable {
        id: body
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: controls.top
        anchors.margins: 6 * page.sf
        contentHeight: content.implicitHeight + 8 * page.sf
        contentWidth: width
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        // The values at the left, the criteria beside them: the page fits the bottom area's
        // width, and scrolls only through the criteria.
        Row {
            id: content
            x: 10 * page.sf
            spacing: 28 * page.sf

            Column {
                spacing: 6 * page.sf

                Grid {
                    columns: 3
                    rowSpacing: 6 * page.sf
                    columnSpacing: 10 * page.sf
                    verticalItemAlignment: Grid.AlignVCenter

                    Text {
                        width: 220 * page.sf
                        text: qsTr("Accuracy of mapping of relief forms")
                        wrapMode: Text.WordWrap
                        font.pixelSize: page.fontSize
                        color: styles.textColor
                    }
                    MetreSpinBox {
                        id: catzoc
                        objectName: "catzocValue"
                        from: 0
                        to: 999
                    }
                    Text { text: qsTr("m"); font.pixelSize: page.fontSize; color: styles.textColor }

                    Text {
                        width: 220 * page.sf
                        text: qsTr("Expected positioning error\n(RMS)")
                        font.pixelSize: page.fontSize
                        color: styles.textColor
                    }
                    MetreSpinBox {
                        id: skp
                        objectName: "skpValue"
                        decimals: 1
                        from: 0
                        to: 999
                    }
                    Text { text: qsTr("m"); font.pixelSize: page.fontSize; color: styles.textColor }

                    Text {
                        width: 220 * page.sf
                        text: qsTr("Minimum distance to hazards")
                        wrapMode: Text.WordWrap
                        font.pixelSize: page.fontSize
                        color: styles.textColor
                    }
                    MetreSpinBox {
                        id: minimumDistance
                        objectName: "minimumDistanceValue"
                        from: 0
                        to: 9260
                    }
                    Text { text: qsTr("m"); font.pixelSize: page.fontSize; color: styles.textColor }
                }
                Text {
                    objectName: "minimumDistanceNote"
                    text: qsTr("Navigation hazards, AtoN and/or prohibited areas,\nareas for which special conditions exist")
                    font.pixelSize: 12 * page.sf
                    color: styles.textColor
                }
                Text {
                    objectName: "checkSettingsNote"
                    topPadding: 6 * page.sf
                    text: qsTr("The parameters entered are used to calculate\nthe minimum allowable lateral displacement of the vessel.\nThe position uncertainty of relief forms is read from the ENC\nNear by the WPs. If the encoded CATZOC value > 2\n(i.e. RMS > 20 m)then value entered manually is used.")
                    font.pixelSize: 12 * page.sf
                    color: styles.textColor
                }
            }

            Column {
                spacing: 0

                Text {
                    bottomPadding: 4 * page.sf
                    text: qsTr("Route Check Criteria")
                    font.pixelSize: 15 * page.sf
                    font.bold: true
                    color: styles.textColor
                }
                RouteCheckBox {
                    objectName: "criterion100"
                    sf: page.sf
                    styles: page.pageStyles
                    text: qsTr("Navigational hazards")
                    checked: page.tick("100")
                    onClicked: page.setTick("100", checked)
                }
                RouteCheckBox {
                    objectName: "criterionBuoys"
                    sf: page.sf
                    styles: page.pageStyles
                    leftPadding: 32 * page.sf
                    enabled: page.tick("100")
                    text: qsTr("Safe Water Buoys")
                    checked: page.tick("IS_NEED_BOUY_CHECK")
                    onClicked: page.setTick("IS_NEED_BOUY_CHECK", checked)
                }
                RouteCheckBox {
                    objectName: "criterion300"
                    sf: page.sf
                    styles: page.pageStyles
                    text: qsTr("Safety contour")
                    checked: page.tick("300")
                    onClicked: page.setTick("300", checked)
                }
                RouteCheckBox {
                    objectName: "criterion200"
                    sf: page.sf
                    styles: page.pageStyles
                    group: true
                    text: qsTr("Areas for which special conditions exist")
                    checkState: page.groupState(page.specialAreas)
                    onClicked: page.setGroup(page.specialAreas, checkState === Qt.Checked)
                }
                Grid {
                    leftPadding: 32 * page.sf
                    columns: 2
                    flow: Grid.TopToBottom
                    rows: 6
                    columnSpacing: 24 * page.sf
                    Repeater {
                        model: page.specialAreas
                        RouteCheckBox {
                            objectName: "criterion" + modelData.key
                            sf: page.sf
                            styles: page.pageStyles
                            text: modelData.text
                            checked: page.tick(modelData.key)
                            onClicked: page.setTick(modelData.key, checked)
                        }
                    }
                }
                RouteCheckBox {
                    objectName: "criterion400"
                    sf: page.sf
                    styles: page.pageStyles
                    group: true
                    text: qsTr("User defined areas to be avoided")
                    checkState: page.groupState(page.userAreas)
                    onClicked: page.setGroup(page.userAreas, checkState === Qt.Checked)
                }
                Column {
                    leftPadding: 32 * page.sf
                    Repeater {
                        model: page.userAreas
                        RouteCheckBox {
                            objectName: "criterion" + modelData.key
                            sf: page.sf
                            styles: page.pageStyles
                            text: modelData.text
                            checked: page.tick(modelData.key)
                            onClicked: page.setTick(modelData.key, checked)
                        }
                    }
                }
            }
        }
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
    }

    Row {
        id: controls
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6 * page.sf
        spacing: 6 * page.sf
        height: 36 * page.sf

        Button {
            objectName: "checkSettingsSave"
            text: qsTr("Save")
            enabled: catzoc.acceptable && skp.acceptable && minimumDistance.acceptable
            onClicked: page.save()
        }
        Button {
            objectName: "checkSettingsCancel"
            text: qsTr("Cancel")
            onClicked: page.cancel()
        }
    }
}
