import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "qrc:/common/qml/Components"
import "qrc:/common/qml/Components/Dialogs"

// The NAVTEX messages: the list the receiver stored, filtered by station, subject and
// frequency and sorted by a press on a column title, or the message being read. A message's
// positions and text go to a new user-chart object through the floating message window.
Rectangle {
    id: page

    objectName: "navtexPage"

    readonly property string title: qsTr("NAVTEX")
    readonly property real sf: typeof sdkView !== "undefined" && sdkView ? sdkView.sf : 1
    readonly property var model: typeof NavtexModel !== "undefined" ? NavtexModel : null
    readonly property var proxy: model ? model.getSortFilterProxyModel() : null
    readonly property var pageStyles: typeof styles !== "undefined" ? styles : null
    property bool reading: false
    // The order each column was last sorted in, by column.
    property var sortOrders: ({})
    readonly property var sortRoles: ["", "DateTimeRole", "TransmitterRole", "SubjectRole", "NumberRole",
                                      "FrequencyRole", "StatusRole"]

    function pad(n) {
        return n < 10 ? "0" + n : "" + n
    }
    // The time of a message as the column title says: UTC.
    function utcText(d) {
        if (!d || isNaN(d.getTime()))
            return ""
        return pad(d.getUTCHours()) + ":" + pad(d.getUTCMinutes()) + " " + pad(d.getUTCDate()) + "/"
               + pad(d.getUTCMonth() + 1) + "/" + d.getUTCFullYear()
    }
    function refresh() {
        if (model)
            model.refreshHeaders()
    }
    function showList() {
        refresh()
        reading = false
    }
    function open(row) {
        if (model && model.loadMessage(row))
            reading = true
    }
    function sortBy(column) {
        if (!model || column < 1 || column > 6)
            return
        var order = sortOrders[column] === Qt.AscendingOrder ? Qt.DescendingOrder : Qt.AscendingOrder
        var orders = sortOrders
        orders[column] = order
        sortOrders = orders
        model.sortColumn(column, sortRoles[column], order)
    }
    function addUserObject() {
        if (typeof sdkView !== "undefined" && sdkView)
            sdkView.openUserChartFromNavtex()
    }

    color: styles.panelBackground
    Component.onCompleted: showList()
    onVisibleChanged: if (visible) showList()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 34 * page.sf
            color: styles.panelBackgroundAlt
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8 * page.sf
                anchors.rightMargin: 8 * page.sf
                spacing: 8 * page.sf
                Text {
                    objectName: "navtexTitle"
                    Layout.fillWidth: true
                    text: page.reading && page.model && page.model.getReadMessage()
                          ? page.title + " " + page.model.getReadMessage().messageCode : page.title
                    color: styles.textColor
                    font.pixelSize: 14 * page.sf
                    font.bold: true
                    elide: Text.ElideRight
                }
                Button {
                    objectName: "navtexDeleteAll"
                    text: qsTr("Delete all")
                    visible: !page.reading
                    onClicked: deleteAllDialog.open()
                }
                Button {
                    objectName: "navtexAddUserObject"
                    text: qsTr("Add user object")
                    visible: page.reading
                    onClicked: page.addUserObject()
                }
                Button {
                    objectName: "navtexBack"
                    text: qsTr("Back")
                    visible: page.reading
                    onClicked: page.showList()
                }
            }
        }

        VLMTableView {
            id: table
            objectName: "NavtexMessagesTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !page.reading
            styles: page.pageStyles
            model: page.proxy
            columns: [
                { title: "", role: "UnreadRole", width: 28 * page.sf },
                { title: qsTr("Time of message (UTC)"), role: "DateTimeRole", width: 190 * page.sf },
                { title: qsTr("Station id"), role: "TransmitterRole", width: 100 * page.sf },
                { title: qsTr("Message type"), role: "SubjectRole", width: 280 * page.sf },
                { title: qsTr("Size"), role: "NumberRole", width: 70 * page.sf },
                { title: qsTr("Frequency"), role: "FrequencyRole", width: 120 * page.sf },
                { title: qsTr("Status"), role: "StatusRole", width: 90 * page.sf },
                { title: "", role: "IndexRole", width: 44 * page.sf }
            ]
            cellDelegate: Component {
                Item {
                    readonly property var value: parent.rowModel ? parent.rowModel[parent.role] : undefined
                    readonly property int column: parent.column
                    readonly property int row: parent.row
                    Rectangle {
                        objectName: column === 0 ? "navtexUnread_" + row : ""
                        visible: column === 0 && value === true
                        anchors.centerIn: parent
                        width: 10 * page.sf
                        height: width
                        radius: width / 2
                        color: styles.textColor
                    }
                    Text {
                        visible: column > 0 && column < 7
                        anchors.fill: parent
                        anchors.leftMargin: 6 * page.sf
                        anchors.rightMargin: 6 * page.sf
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        color: styles.textColor
                        font.pixelSize: 14 * page.sf
                        text: column === 1 ? page.utcText(value)
                              : column === 6 ? (value ? qsTr("Valid") : qsTr("Invalid"))
                              : (value === undefined || value === null ? "" : String(value))
                    }
                    Button {
                        objectName: column === 7 ? "navtexDelete_" + row : ""
                        visible: column === 7
                        anchors.centerIn: parent
                        width: 36 * page.sf
                        height: 26 * page.sf
                        text: "\u2715"
                        onClicked: {
                            deleteDialog.row = row
                            deleteDialog.open()
                        }
                    }
                }
            }
            onRowClicked: function(row) { page.open(row) }
            onHeaderClicked: function(column) { page.sortBy(column) }
        }

        Flickable {
            id: reader
            objectName: "navtexReader"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: page.reading
            clip: true
            contentHeight: body.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            TextEdit {
                id: body
                objectName: "navtexMessageBody"
                width: reader.width
                padding: 10 * page.sf
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: styles.textColor
                font.family: "monospace"
                font.pixelSize: 14 * page.sf
                text: page.reading && page.model && page.model.getReadMessage()
                      ? page.model.getReadMessage().messageBody : ""
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 40 * page.sf
            visible: !page.reading
            color: styles.panelBackgroundAlt
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8 * page.sf
                anchors.rightMargin: 8 * page.sf
                spacing: 8 * page.sf
                Text {
                    text: qsTr("Filter:")
                    color: styles.textColor
                    font.pixelSize: 14 * page.sf
                    font.bold: true
                }
                Text {
                    text: qsTr("Station id")
                    color: styles.textColor
                    font.pixelSize: 14 * page.sf
                }
                ComboBox {
                    objectName: "navtexStationFilter"
                    Layout.preferredWidth: 90 * page.sf
                    model: [qsTr("All")].concat("ABCDEFGHIJKLMNOPQRSTUVWX".split(""))
                    onActivated: function(index) { if (page.proxy) page.proxy.setTransmitter(textAt(index)) }
                }
                Text {
                    text: qsTr("Message type")
                    color: styles.textColor
                    font.pixelSize: 14 * page.sf
                }
                ComboBox {
                    objectName: "navtexSubjectFilter"
                    Layout.preferredWidth: 280 * page.sf
                    model: [qsTr("All")].concat(page.model ? page.model.subjects() : [])
                    onActivated: function(index) { if (page.proxy) page.proxy.setSubject(textAt(index)) }
                }
                Text {
                    text: qsTr("Frequency")
                    color: styles.textColor
                    font.pixelSize: 14 * page.sf
                }
                ComboBox {
                    objectName: "navtexFrequencyFilter"
                    Layout.preferredWidth: 150 * page.sf
                    model: [qsTr("All")].concat(page.model ? page.model.frequencies() : [])
                    onActivated: function(index) { if (page.proxy) page.proxy.setFrequency(textAt(index)) }
                }
                Item { Layout.fillWidth: true }
            }
        }
    }

    SimpleDialog {
        id: deleteDialog
        objectName: "navtexDeleteQuestion"
        property int row: -1
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Delete message?")
        applyText: qsTr("Delete")
        onApplied: {
            close()
            if (page.model)
                page.model.removeMessage(row)
        }
    }
    SimpleDialog {
        id: deleteAllDialog
        objectName: "navtexDeleteAllQuestion"
        sf: page.sf
        styles: page.pageStyles
        title: qsTr("Delete all messages?")
        applyText: qsTr("Delete")
        onApplied: {
            close()
            if (page.model)
                page.model.deleteAll()
        }
    }
}
