import QtQuick 2.15
import QtQuick.Controls 2.15

// One numeric radar setting: the value is sent when the slider is let go, never while it moves.
Row {
    id: row

    property var panel: null
    property int key: 0
    property string label: ""
    property real from: 0
    property real to: 100
    property real stepSize: 1
    property int decimals: 0
    readonly property alias slider: slider

    spacing: 6 * sdkView.sf
    height: 28 * sdkView.sf

    Text {
        width: 110 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
        wrapMode: Text.WordWrap
    }
    Slider {
        id: slider
        objectName: "slider_" + row.key
        width: 160 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        from: row.from
        to: row.to
        stepSize: row.stepSize
        snapMode: Slider.SnapAlways
        value: row.panel ? row.panel.number(row.key, row.from) : row.from
        onPressedChanged: if (!pressed && row.panel) row.panel.send(row.key, Number(value.toFixed(row.decimals)))
    }
    Text {
        width: 40 * sdkView.sf
        anchors.verticalCenter: parent.verticalCenter
        text: slider.value.toFixed(row.decimals)
        color: row.enabled ? styles.textColor : styles.textDisabled
        font.pixelSize: 13 * sdkView.sf
    }
}
