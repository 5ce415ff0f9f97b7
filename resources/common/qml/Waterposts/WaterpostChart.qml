import QtQuick 2.15
import Charts 1.0
import HelpMethods 1.0

// The level chart of the selected water-level post: its title, the post's position, the newest
// level and the level under the ruler, which follows the pressed mouse over the chart. The
// controller finds the chart by its name and fills it.
Rectangle {
    id: page

    objectName: "waterpostChartPage"

    readonly property real sf: (typeof Gui !== "undefined" && Gui) ? Gui.scaleFactor : 1
    readonly property var model: typeof WaterpostsModel !== "undefined" ? WaterpostsModel : null
    readonly property var controller: typeof WaterpostsController !== "undefined" ? WaterpostsController : null
    readonly property string postName: model ? model.selectedPostName : ""
    property string currentValue: qsTr("N/D")
    property string selectedValue: qsTr("N/D")

    color: styles.panelBackground

    HelpMethods { id: units }

    onPostNameChanged: if (model) model.showWaterposts(postName.length > 0)

    Text {
        id: title
        objectName: "waterpostChartTitle"
        x: 8 * page.sf
        y: 6 * page.sf
        width: parent.width - 16 * page.sf
        elide: Text.ElideRight
        text: page.postName.length === 0 ? qsTr("Gage house")
                                         : qsTr("Water-level measuring post graph ") + page.postName
        color: styles.textColor
        font.pixelSize: 15 * page.sf
        font.bold: true
    }

    Item {
        id: plotArea
        anchors.top: title.bottom
        anchors.topMargin: 8 * page.sf
        anchors.bottom: status.top
        anchors.bottomMargin: 6 * page.sf
        anchors.left: parent.left
        anchors.leftMargin: 44 * page.sf
        anchors.right: parent.right
        anchors.rightMargin: 8 * page.sf

        ChartDrawer {
            id: chart
            objectName: "waterpostChart"
            anchors.fill: parent
            fillColor: styles.panelBackground
            chartFillType: ChartDrawer.HORIZONTAL_AXIS
            chartFillColor: Qt.rgba(0.20, 0.47, 0.75, 0.55)
            lineWidth: 1
            pointType: ChartDrawer.POINT
            pointSize: 1
            font.pixelSize: 10 * page.sf
            axisX.visible: true
            axisX.color: styles.textColor
            axisX.labelsColor: styles.textColor
            axisX.position: ChartAxis.CUSTOM
            axisX.labelsPosition: ChartAxis.VERT_LOWER_SIDE
            axisY.visible: true
            axisY.color: styles.textColor
            axisY.labelsColor: styles.textColor
            axisY.position: ChartAxis.MAXIMUM
            axisY.labelsPosition: ChartAxis.HORIZ_LOWER_SIDE
            grid.visible: true
            grid.color: styles.lineColor
            grid.lineType: ChartGrid.DASHED
            grid.gridType: ChartGrid.FULL_GRID
            grid.gradationHor: 1
            grid.gradationVer: 1

            // After every paint: the newest level, and the ruler back at the left edge.
            onDataChanged: {
                if (page.controller)
                    page.currentValue = page.controller.dataUpdate()
                if (!rulerArea.pressed) {
                    ruler.x = 0
                    page.selectedValue = qsTr("N/D")
                }
            }
        }
        Rectangle {
            id: ruler
            objectName: "waterpostRuler"
            x: 0
            width: Math.max(1, page.sf)
            height: parent.height
            color: styles.highlight
        }
        MouseArea {
            id: rulerArea
            objectName: "waterpostRulerArea"
            anchors.fill: parent
            function follow(x) {
                if (x > 0 && x <= chart.width) {
                    ruler.x = x
                    page.selectedValue = page.controller ? page.controller.rulerMoved(x) : qsTr("N/D")
                }
            }
            onPressed: follow(mouse.x)
            onPositionChanged: if (pressed) follow(mouse.x)
        }
    }

    Row {
        id: status
        objectName: "waterpostStatus"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6 * page.sf
        x: 8 * page.sf
        spacing: 16 * page.sf
        Text {
            objectName: "waterpostPosition"
            visible: page.postName.length > 0
            text: page.model ? qsTr("LAT: ") + units.latToString(page.model.selectedPostLatitude)
                               + qsTr(" LON: ") + units.lonToString(page.model.selectedPostLongitude) : ""
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
        Text {
            objectName: "waterpostCurrentValue"
            text: qsTr("Current value: ") + page.currentValue
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
        Text {
            objectName: "waterpostSelectedValue"
            text: qsTr("Selected value: ") + page.selectedValue
            color: styles.textColor
            font.pixelSize: 12 * page.sf
        }
    }
}
