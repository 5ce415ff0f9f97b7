import QtQuick 2.15
import QtQuick.Controls 2.15
import vlm.settings 1.3

// The kinds of chart objects the grounding check looks for. The special-condition areas and the
// user-defined areas each have a group box that shows and sets all of its members.
Item {
    id: page

    objectName: "alarmFilterPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var gcSettings: (typeof Settings !== "undefined" && Settings) ? Settings.GroundingCheck : null
    readonly property int fontSize: 15 * sf
    // Bumped on every change so that the boxes read their keys again.
    property int revision: 0

    readonly property var specialAreas: [
        { key: GroundingCheckSettings.FILTER_ANCHORAGE_AREA, text: qsTr("Anchorage area") },
        { key: GroundingCheckSettings.FILTER_CAUTION_AREA, text: qsTr("Caution area") },
        { key: GroundingCheckSettings.FILTER_MILLITARY_PRACTICE_AREA, text: qsTr("Military practice area") },
        { key: GroundingCheckSettings.FILTER_MARINE_FARM_CULTURE, text: qsTr("Marine farm/aquaculture") },
        { key: GroundingCheckSettings.FILTER_SEA_PLANE_LANDING_AREA, text: qsTr("Seaplane landing area") },
        { key: GroundingCheckSettings.FILTER_INSHORE_TRAFFIC_ZONE, text: qsTr("Inshore traffic zone") },
        { key: GroundingCheckSettings.FILTER_OFFSHORE_PRODUCTION_AREA, text: qsTr("Offshore production area") },
        { key: GroundingCheckSettings.FILTER_RESTRICTED_AREA, text: qsTr("Restricted area") },
        { key: GroundingCheckSettings.FILTER_AREAS_TO_BE_AVIODED, text: qsTr("Areas to be avoided") },
        { key: GroundingCheckSettings.FILTER_PARTICULARLY_SENSITIVE_SEA_AREA, text: qsTr("PSSA (Particularly Sensitive Sea Area)") },
        { key: GroundingCheckSettings.FILTER_SUBMARINE_TRANSIT_LANE, text: qsTr("Submarine transit lane") },
        { key: GroundingCheckSettings.FILTER_TRAFFIC_SEPARATION_ZONE, text: qsTr("Traffic separation zone") }
    ]
    readonly property var userAreas: [
        { key: GroundingCheckSettings.FILTER_INFORMATION_AREAS, text: qsTr("Anchorage area, cargo transhipment area, fishery zone") },
        { key: GroundingCheckSettings.FILTER_PROTECTED_AREAS, text: qsTr("Protected areas (Dumping ground, Incineration area, Pipeline area, Precautionary area, Cable area, Fairway, Territorial sea area)") },
        { key: GroundingCheckSettings.FILTER_SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES, text: qsTr("Ferry route, Deep water route centerline") },
        { key: GroundingCheckSettings.FILTER_MISCELLANEOUS, text: qsTr("Miscellaneous (Depth contour, Continental shelf area, Exclusive economic zone)") }
    ]

    function value(key) { revision; return gcSettings ? gcSettings.getSetting(key) === true : false }
    function store(key, v) {
        if (gcSettings) {
            gcSettings.setSetting(key, v)
        }
        revision++
    }
    function groupState(items) {
        var on = 0
        for (var i = 0; i < items.length; ++i) {
            on += value(items[i].key) ? 1 : 0
        }
        return on === 0 ? Qt.Unchecked : (on === items.length ? Qt.Checked : Qt.PartiallyChecked)
    }
    function setGroup(groupKey, items, on) {
        for (var i = 0; i < items.length; ++i) {
            store(items[i].key, on)
        }
        store(groupKey, on)
        if (gcSettings) {
            gcSettings.calcSpecialAndUserAreasChecked()
        }
    }

    Connections {
        target: page.gcSettings
        ignoreUnknownSignals: true
        function onSettingChanged(key, v) { page.revision++ }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 32 * page.sf
        clip: true

        Column {
            id: column
            x: 16 * page.sf
            y: 16 * page.sf
            spacing: 4 * page.sf

            CheckBox {
                objectName: "filterNavigationalHazards"
                text: qsTr("Navigational hazards")
                checked: page.value(GroundingCheckSettings.FILTER_NAVIGATIONAL_HAZARDS)
                onToggled: page.store(GroundingCheckSettings.FILTER_NAVIGATIONAL_HAZARDS, checked)
            }
            CheckBox {
                objectName: "filterSpecialAreas"
                text: qsTr("Areas for which special conditions exist")
                tristate: true
                checkState: page.groupState(page.specialAreas)
                nextCheckState: function() { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
                // A box with its own next state is never toggled, only clicked.
                onClicked: page.setGroup(GroundingCheckSettings.FILTER_AREAS_WITH_SPECIAL_CONDITIONS, page.specialAreas,
                                         checkState === Qt.Checked)
            }
            Repeater {
                model: page.specialAreas
                CheckBox {
                    leftPadding: 32 * page.sf
                    text: modelData.text
                    checked: page.value(modelData.key)
                    onToggled: {
                        page.store(modelData.key, checked)
                        if (page.gcSettings) page.gcSettings.calcSpecialAndUserAreasChecked()
                    }
                }
            }
            CheckBox {
                objectName: "filterSafetyContour"
                text: qsTr("Safety contour")
                checked: page.value(GroundingCheckSettings.FILTER_SAFETY_CONTOUR)
                onToggled: page.store(GroundingCheckSettings.FILTER_SAFETY_CONTOUR, checked)
            }
            CheckBox {
                objectName: "filterUserAreas"
                text: qsTr("User defined areas to be avoided")
                tristate: true
                checkState: page.groupState(page.userAreas)
                nextCheckState: function() { return checkState === Qt.Checked ? Qt.Unchecked : Qt.Checked }
                onClicked: page.setGroup(GroundingCheckSettings.FILTER_USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST,
                                         page.userAreas, checkState === Qt.Checked)
            }
            Repeater {
                model: page.userAreas
                CheckBox {
                    leftPadding: 32 * page.sf
                    width: page.width - 48 * page.sf
                    text: modelData.text
                    checked: page.value(modelData.key)
                    onToggled: {
                        page.store(modelData.key, checked)
                        if (page.gcSettings) page.gcSettings.calcSpecialAndUserAreasChecked()
                    }
                }
            }
        }
    }
}
