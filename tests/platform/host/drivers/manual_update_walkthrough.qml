import QtQuick 2.15

// A navigator's walk through manual updates: a manual update of a cell drawn as an area, a
// user-chart note, and the user chart exported to the stick. Each step waits for what it needs
// on screen; the pictures go to SHOTS.
Timer {
    id: driver
    property string shots: "SHOTS"
    property int step: 0
    property int tries: 0
    property real lastX: -1
    property var chart: null
    property var history: null

    function visible(name) {
        var i = Driver.item(name)
        return i && i.visible && i.width > 0 ? i : null
    }
    function chartPoint(fx, fy) {
        var r = Driver.rectOf(chart)
        Driver.clickAt(r.x + r.width * fx, r.y + r.height * fy)
    }
    // Scrolls the dictionary until the item is inside it; true when it already is.
    function inView(item) {
        var flick = Driver.item("dictionaryPage.themes")
        if (!flick)
            return true
        var f = Driver.rectOf(flick)
        var r = Driver.rectOf(item)
        if (r.y >= f.y && r.y + r.height <= f.y + f.height)
            return true
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + (r.y + r.height - (f.y + f.height)) + 4))
        return false
    }
    function next() {
        step += 1
        tries = 0
    }

    interval: 300
    repeat: true
    running: true
    onTriggered: {
        tries += 1
        // A step waits up to a minute: a loaded machine draws a page transition slowly.
        if (tries > 200) {
            console.log("walkthrough stuck at step " + step)
            Driver.screenshot(shots + "/stuck.png")
            Driver.quit()
            return
        }
        var i
        switch (step) {
        case 0:
            chart = Driver.item("main")
            if (visible("buttonMenu") && chart) {
                if (Driver.click(visible("buttonMenu")))
                    next()
            }
            break
        case 1:
            i = visible("buttonManualUpdate")
            if (i) {
                var x = Driver.centreOf(i).x
                if (x > 0 && x === lastX) {
                    if (Driver.click(i))
                        next()
                }
                lastX = x
            }
            break
        case 2:
            i = visible("cellRow_0")
            if (i && visible("ManualUpdateRoot")) {
                if (Driver.click(i))
                    next()
            }
            break
        case 3:
            i = visible("datasetsPage.select")
            if (i && i.enabled) {
                if (Driver.click(i))
                    next()
            }
            break
        case 4:
            i = visible("theme_Wrecks and obstructions")
            if (i && inView(i)) {
                if (Driver.click(i))
                    next()
            }
            break
        case 5:
            i = visible("class_Wrecks and obstructions_OBSTRN")
            if (i && inView(i)) {
                if (Driver.click(i))
                    next()
            } else if (tries % 20 === 0) {
                // A click during the page's transition is swallowed: the theme is still shown,
                // so it is pressed again.
                var theme = visible("theme_Wrecks and obstructions")
                if (theme && inView(theme))
                    Driver.click(theme)
            }
            break
        case 6:
            i = visible("geometryType_4")
            if (i && visible("manUpdEditPage")) {
                if (Driver.click(i))
                    next()
            }
            break
        case 7:
            if (visible("manUpdEditPage").geometryType === 4) {
                chartPoint(0.40, 0.15)
                chartPoint(0.60, 0.15)
                chartPoint(0.60, 0.35)
                chartPoint(0.40, 0.35)
                next()
            } else if (tries % 10 === 0) {
                Driver.click(visible("geometryType_4"))
            }
            break
        case 8:
            i = visible("manUpdEditPage")
            if (i && i.points.length === 4) {
                Driver.screenshot(shots + "/manual_update_area_drawn.png")
                if (Driver.click(visible("editPage.save")))
                    next()
            }
            break
        case 9:
            if (!visible("manUpdEditPage")) {
                // The bottom area's loader carries the page's name too.
                var root = Driver.item("ManualUpdateRoot")
                if (root.item)
                    root = root.item
                root.openUserChartDictionary()
                next()
            }
            break
        case 10:
            i = visible("theme_Mariners Objects")
            if (i && inView(i)) {
                if (Driver.click(i))
                    next()
            }
            break
        case 11:
            i = visible("class_Mariners Objects_Note")
            if (i && inView(i)) {
                if (Driver.click(i))
                    next()
            }
            break
        case 12:
            if (visible("manUpdEditPage") && visible("editPage.save")) {
                chartPoint(0.5, 0.25)
                next()
            }
            break
        case 13:
            i = visible("manUpdEditPage")
            if (i && i.points.length === 1) {
                if (Driver.click(visible("editPage.save")))
                    next()
            }
            break
        case 14:
            i = visible("userChartExport")
            if (i && !visible("manUpdEditPage")) {
                if (Driver.click(i))
                    next()
            } else if (tries % 20 === 0 && visible("manUpdEditPage") && visible("editPage.save")) {
                // The edit page still stands seconds after "Save": that click fell into a
                // transition and saved nothing, so it is pressed again.
                Driver.click(visible("editPage.save"))
            }
            break
        case 15:
            i = visible("userChartExportDialog")
            if (i && visible("applyButton")) {
                if (Driver.click(visible("applyButton")))
                    next()
            }
            break
        case 16:
            i = visible("infoLineText")
            if (i && i.text === "Export completed successfully.") {
                Driver.screenshot(shots + "/manual_update_export_done.png")
                next()
            }
            break
        case 17:
            // "History" on the selector, as the navigator chooses it.
            i = visible("manualUpdatesSelector")
            if (i) {
                i.currentIndex = 0
                i.activated(0)
                next()
            }
            break
        case 18:
            i = visible("manUpdHistoryPage")
            history = ManualUpdatesHistoryModel
            if (i && i.enabled && history.rowCount() === 3) {
                var tree = Driver.item("historyTree")
                var shown = []
                for (var c = 0; c < history.rowCount(); ++c) {
                    var cell = history.index(c, 0)
                    // The panel is a few rows high: the cells of the manual updates are opened.
                    if (c > 0)
                        tree.expand(cell)
                    var names = []
                    for (var o = 0; o < history.rowCount(cell); ++o) {
                        var master = history.index(o, 0, cell)
                        var slaves = []
                        for (var s = 0; s < history.rowCount(master); ++s)
                            slaves.push(history.data(history.index(s, 0, master), 257))
                        if (slaves.length > 0)
                            tree.expand(master)
                        names.push(history.data(master, 257) + (slaves.length > 0 ? " (" + slaves.join(",") + ")" : ""))
                    }
                    shown.push(history.data(cell, 257) + ": " + names.join(","))
                }
                console.log("history shows " + shown.join(" | "))
                next()
            }
            break
        case 19:
            // Once the export's strip has gone, with the opened cell scrolled into the panel.
            if (tries > 14) {
                var flick = Driver.item("historyTree").flickableItem
                flick.contentY = Math.max(0, flick.contentHeight - flick.height)
                Driver.screenshot(shots + "/manual_update_history.png")
                i = visible("manualUpdatesSelector")
                i.currentIndex = 2
                i.activated(2)
                next()
            }
            break
        case 20:
            i = visible("datasetsPage.fromEnc")
            if (i && (tries === 1 || tries % 20 === 0)) {
                // Pressed again when the first click fell into the page's transition.
                Driver.click(i)
            }
            if (visible("manUpdFromMapPage"))
                next()
            break
        case 21:
            i = visible("fromMapPage.pick")
            if (i && (tries === 1 || tries % 20 === 0))
                Driver.click(i)
            if (visible("manUpdFromMapPage").picking)
                next()
            break
        case 22:
            // On the east edge of the drawn area, away from the note.
            chartPoint(0.60, 0.25)
            next()
            break
        case 23:
            if (history.rowCount() === 1 && history.rowCount(history.index(0, 0)) >= 1) {
                var picked = history.index(0, 0)
                Driver.item("fromMapTree").expand(picked)
                var found = []
                for (var p = 0; p < history.rowCount(picked); ++p)
                    found.push(history.data(history.index(p, 0, picked), 257))
                console.log("from ENC shows " + history.data(picked, 257) + ": " + found.join(","))
                next()
            } else if (tries % 20 === 0) {
                chartPoint(0.60, 0.25)
            }
            break
        case 24:
            if (tries > 3) {
                Driver.screenshot(shots + "/manual_update_from_enc.png")
                if (Driver.click(visible("fromMapPage.pick")))
                    next()
            }
            break
        default:
            Driver.quit()
        }
    }
}
