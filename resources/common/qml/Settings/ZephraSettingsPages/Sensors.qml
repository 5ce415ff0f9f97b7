import QtQuick 2.15

// The sensors area of the settings menu: the page the sensor list model names. The menu's back
// button belongs to the list; an editing page has its own "Back". Leaving the area ends the
// editing of a sensor.
Item {
    id: widget

    objectName: "sensorsSettingsWidget"

    readonly property var model: typeof SensorsSettings !== "undefined" ? SensorsSettings : null
    readonly property var menu: typeof SettingsModel !== "undefined" ? SettingsModel : null
    readonly property string page: model ? model.settingsPage : ""
    // Set while the area goes: the menu has already shown its next entry's back button.
    property bool leaving: false

    function showMenuBack() {
        if (menu && !leaving)
            menu.btnBackIsVisible = page.indexOf("DevicesList.qml") >= 0
    }

    onPageChanged: showMenuBack()
    Component.onCompleted: {
        if (model)
            model.editDevice(-1)
        showMenuBack()
    }
    Component.onDestruction: {
        leaving = true
        if (model)
            model.editDevice(-1)
    }

    Loader {
        id: sensorsLoader
        objectName: "sensorsLoader"
        anchors.fill: parent
        source: widget.page
    }
}
