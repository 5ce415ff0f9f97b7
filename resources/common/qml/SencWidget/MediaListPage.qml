import QtQuick 2.15
import QtQuick.Controls 2.15

// The list of what a search of the removable media found, with the search, install and back
// buttons shared by the three installation pages. A page fills `rows` from the hits of its
// own search type and decides what Install does.
Item {
    id: page

    property int searchType: 0
    property string findText: ""
    // Whether a running chart installation also holds the buttons.
    property bool waitsForInstallation: false
    // True while a dialog of the page is open: the list and the buttons take no input.
    property bool blocked: false
    property bool canceling: false
    property real widest: 0
    property alias rows: rowsModel
    property alias currentIndex: list.currentIndex

    readonly property var senc: typeof SencModel !== "undefined" ? SencModel : null
    readonly property bool searching: senc !== null && senc.isSearching
    readonly property bool installing: senc !== null && senc.isInstalling
    readonly property bool rowSelected: list.currentIndex >= 0 && list.currentIndex < rowsModel.count

    signal hit(string info)
    signal scanRequested()
    signal installClicked(int row)

    function startScan() {
        rowsModel.clear()
        widest = 0
        scanRequested()
        list.currentIndex = -1
    }
    function back() {
        if (senc)
            senc.cancelSearch()
        rowsModel.clear()
        widget.mode = 0
    }

    // Each row: path, first and second line, and whether it is installed (certificates).
    ListModel { id: rowsModel }

    Connections {
        target: page.senc
        function onFileFounded(type, info) {
            if (type === page.searchType)
                page.hit(info)
        }
        function onIsSearchingChanged() {
            if (!page.senc.isSearching)
                page.canceling = false
        }
    }

    Component.onCompleted: {
        scanRequested()
        list.currentIndex = -1
    }

    ListView {
        id: list
        objectName: "sencHitList"
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: bar.top; margins: 4 * sdkView.sf }
        enabled: !page.blocked
        clip: true
        model: rowsModel
        currentIndex: -1
        contentWidth: Math.max(width, page.widest)
        flickableDirection: Flickable.HorizontalAndVerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        ScrollBar.horizontal: ScrollBar {}

        delegate: Rectangle {
            id: row
            objectName: "sencHitRow"
            property string firstLine: model.first
            property string secondLine: model.second
            width: Math.max(list.width, page.widest)
            height: column.implicitHeight + 8 * sdkView.sf
            color: ListView.isCurrentItem ? styles.highlight : (index % 2 === 0 ? styles.panelBackground : styles.panelBackgroundAlt)
            Column {
                id: column
                x: 6 * sdkView.sf
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: row.firstLine
                    color: styles.textColor
                    font.pixelSize: 14 * sdkView.sf
                    font.weight: Font.DemiBold
                }
                Text {
                    text: row.secondLine
                    visible: text.length > 0
                    color: styles.textColor
                    font.pixelSize: 12 * sdkView.sf
                }
            }
            Component.onCompleted: page.widest = Math.max(page.widest, column.implicitWidth + 12 * sdkView.sf)
            MouseArea {
                anchors.fill: parent
                onClicked: list.currentIndex = index
            }
        }
    }

    BusyIndicator {
        objectName: "sencBusy"
        anchors.centerIn: list
        width: 48 * sdkView.sf
        height: width
        running: page.searching || page.installing
        visible: running
    }

    Row {
        id: bar
        anchors { left: parent.left; bottom: parent.bottom; margins: 4 * sdkView.sf }
        spacing: 6 * sdkView.sf
        enabled: !page.blocked

        SencButton {
            objectName: "sencSearchButton"
            text: page.canceling ? qsTr("Canceling...") : (page.searching ? qsTr("Cancel") : page.findText)
            enabled: !(page.waitsForInstallation && page.installing)
            onClicked: {
                if (page.searching) {
                    page.canceling = true
                    if (page.senc)
                        page.senc.cancelSearch()
                } else {
                    page.startScan()
                }
            }
        }
        SencButton {
            objectName: "sencInstallButton"
            text: qsTr("Install")
            enabled: page.rowSelected && !page.searching && !(page.waitsForInstallation && page.installing) && widget.isMaster
            onClicked: page.installClicked(list.currentIndex)
        }
        SencButton {
            objectName: "sencBackButton"
            text: qsTr("Back")
            onClicked: page.back()
        }
    }
}
