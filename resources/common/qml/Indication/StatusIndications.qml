import QtQuick 2.15
import vlm.settings 1.3

// The AIS display indications of the top and side bars: "ASM", the AtoN, class A and class B
// filters, automatic activation and sleeping targets, each dimmed while off. "ASM" and the
// filters open the AIS filter settings; the two icons switch their settings over, and the
// status model follows the change.
Grid {
    id: group

    property bool vertical: false
    readonly property var status: typeof SystemStatusModel !== "undefined" ? SystemStatusModel : null

    function openAisFilter() {
        sdkView.showBasementWidget("Settings", true)
        if (sdkView.settingsModel)
            sdkView.settingsModel.changeNode("AisFilter")
    }
    function toggleTargetsSetting(key) {
        var targets = sdkView.targetsSettings
        if (targets)
            targets.setSetting(key, targets.getSetting(key) !== true)
    }
    function toggleChartSetting(key) {
        var chart = sdkView.chartSettings
        if (chart)
            chart.setSetting(key, chart.getSetting(key) !== true)
    }

    columns: vertical ? 1 : 6
    rows: vertical ? 6 : 1
    spacing: 2 * sdkView.sf

    IndicationLabel {
        objectName: "indicationAsm"
        text: "ASM"
        on: group.status !== null && group.status.isAisASMFullShow === true
        onClicked: group.openAisFilter()
    }
    IndicationLabel {
        objectName: "indicationAtons"
        text: "\u25c7"
        on: group.status !== null && group.status.filterAtons === true
        onClicked: group.openAisFilter()
    }
    IndicationLabel {
        objectName: "indicationClassA"
        text: "A"
        on: group.status !== null && group.status.filterAisClassA === true
        onClicked: group.openAisFilter()
    }
    IndicationLabel {
        objectName: "indicationClassB"
        text: "B"
        on: group.status !== null && group.status.filterAisClassB === true
        onClicked: group.openAisFilter()
    }
    IndicationIcon {
        objectName: "indicationAutoActivation"
        name: "AutoActivation"
        on: group.status !== null && group.status.isAisAutoActivationEnabled === true
        onClicked: group.toggleTargetsSetting(TargetsSettings.AIS_AUTOACTIVATION)
    }
    IndicationIcon {
        objectName: "indicationSleepingTargets"
        name: "SleepingTargets"
        on: group.status !== null && group.status.isAisShowSleepingTargetsEnabled === true
        onClicked: group.toggleChartSetting(ChartSettings.AIS_SHOW_SLEEPING_TARGETS)
    }
}
