import QtQuick 2.15
import QtQuick.Controls 2.15
import ApplicationType 1.0

// Grants the service privileges through the administrator password, or gives them back;
// the Lark edition has no such button on the network pages.
Button {
    id: button

    objectName: "servicePrivilegesButton"
    readonly property var gui: (typeof Gui !== "undefined" && Gui) ? Gui : null
    readonly property bool privileges: gui !== null && gui.isAdminPrivilegesEnabled

    visible: gui === null || gui.getApplicationType() !== ApplicationType.Tarne_Lark
    text: privileges ? qsTr("Cancel privileges") : qsTr("Service privileges")
    onClicked: {
        if (!gui)
            return
        if (privileges)
            gui.setIsAdminPrivilegesEnabled(false)
        else
            gui.openWidget("adminPassDialog")
    }
}
