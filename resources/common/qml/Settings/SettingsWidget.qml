import QtQuick 2.15
import "qrc:/common/qml/Components"

// The settings pages: the current entry of the settings menu with its title, the back button
// and the info line where pages and models report their results. A page that is not among
// the resources yet opens the pending page.
FocusScope {
    id: widget

    objectName: "settingsWidget"

    readonly property var model: typeof SettingsModel !== "undefined" ? SettingsModel : null
    // The shown entry's title, copied on each change: entries have no change signals.
    property string title: qsTr("Settings")
    // Whether the loaded page is the pending one.
    property bool pending: false

    function reload() {
        var node = model ? model.getCurrentNode() : null
        title = node ? String(node.name).replace(/\n/g, " ") : qsTr("Settings")
        if (!node) {
            pending = true
            pageLoader.source = ""
            pageLoader.sourceComponent = pendingPage
            return
        }
        var source = String(node.source)
        pending = !model.hasPage(source)
        if (pending) {
            pageLoader.source = ""
            pageLoader.sourceComponent = pendingPage
        } else {
            // Every menu is the same file: cleared first, so that the next one loads afresh.
            pageLoader.sourceComponent = undefined
            pageLoader.source = ""
            pageLoader.source = source
        }
    }

    Component.onCompleted: reload()
    onVisibleChanged: if (visible) forceActiveFocus()

    // The pages' own fields take Backspace first; here it steps back.
    Keys.onPressed: function(event) {
        if (event.key === Qt.Key_Backspace && widget.model) {
            widget.model.goBack()
            event.accepted = true
        }
    }

    Connections {
        target: widget.model
        function onCurrentNodeChanged() { widget.reload() }
        function onShowInfo(info) {
            infoLine.text = info
            infoTimer.restart()
        }
    }

    Component {
        id: pendingPage
        PendingPage { title: widget.title }
    }

    Rectangle {
        anchors.fill: parent
        color: styles.panelBackground
    }

    Item {
        id: header
        objectName: "settingsHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 40 * sdkView.sf

        Rectangle {
            id: backButton
            objectName: "settingsBackButton"
            // Held this long, the button goes to the start of the menu instead of one step back.
            readonly property int holdMs: 200
            anchors.left: parent.left
            anchors.leftMargin: 6 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            width: 64 * sdkView.sf
            height: 32 * sdkView.sf
            radius: 4 * sdkView.sf
            visible: widget.model !== null && widget.model.btnBackIsVisible
            color: backArea.pressed ? styles.buttonPressed : (backArea.containsMouse ? styles.buttonHover : styles.buttonBackground)
            border.color: styles.buttonBorder

            Canvas {
                id: arrow
                anchors.centerIn: parent
                width: 22 * sdkView.sf
                height: 16 * sdkView.sf
                property color tint: styles.iconColor
                onTintChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = tint
                    ctx.lineWidth = 2.5 * sdkView.sf
                    ctx.lineCap = "round"
                    ctx.lineJoin = "round"
                    ctx.beginPath()
                    ctx.moveTo(width - 2, height / 2)
                    ctx.lineTo(2, height / 2)
                    ctx.moveTo(height / 2, 2)
                    ctx.lineTo(2, height / 2)
                    ctx.lineTo(height / 2, height - 2)
                    ctx.stroke()
                }
            }
            MouseArea {
                id: backArea
                property bool held: false
                anchors.fill: parent
                hoverEnabled: true
                pressAndHoldInterval: backButton.holdMs
                onPressed: held = false
                onPressAndHold: {
                    held = true
                    if (widget.model)
                        widget.model.goStart()
                }
                onReleased: {
                    if (!held && containsMouse && widget.model)
                        widget.model.goBack()
                    held = false
                }
            }
        }
        Text {
            objectName: "settingsTitle"
            anchors.left: backButton.visible ? backButton.right : parent.left
            anchors.leftMargin: 12 * sdkView.sf
            anchors.right: infoLine.left
            anchors.rightMargin: 12 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            text: widget.title
            color: styles.textColor
            font.pixelSize: 17 * sdkView.sf
            font.bold: true
        }
        Text {
            id: infoLine
            objectName: "settingsInfoLine"
            anchors.right: parent.right
            anchors.rightMargin: 12 * sdkView.sf
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width / 2)
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignRight
            color: styles.highlight
            font.pixelSize: 15 * sdkView.sf
            visible: text.length > 0
        }
        Timer {
            id: infoTimer
            interval: 7000
            onTriggered: infoLine.text = ""
        }
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: styles.lineColor
        }
    }

    Loader {
        id: pageLoader
        objectName: "settingsPageLoader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
    }
}
