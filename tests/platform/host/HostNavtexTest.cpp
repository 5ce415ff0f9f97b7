/*
 * Drives a running console through the whole life of its NAVTEX messages and checks what the user
 * sees and what is left on disk. A QML script works as a chain of steps on a 300 ms timer: each
 * step waits for a state, prints named CHECK lines, clicks and hands over to the next. The tests
 * read those values by name, and some then look into the user chart's database, the filter file
 * and the message folder below the console's configuration folder. Steps build on each other:
 * sorting must end newest first, and the messages are deleted last because earlier steps open and
 * count them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "DrivenHost.h"

namespace {

// A navigator at the running console as `make run` starts it: the NAVTEX panel from the menu
// lists the receiver's messages; the warning that comes in after the start brings its notice and
// its row; the area warning is opened, "Add user object" leads to the user chart's dictionary,
// an area is chosen, the message's four positions and its text go to the object, which is
// saved; the settings tile "NAVTEX" opens the receiver's filters.
const char* const kHostNavtexDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property int step: 0
    property int tries: 0
    property real lastX: -1
    property bool noticeSeen: false
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function next() { step += 1; tries = 0 }
    function visible(name) {
        var i = Driver.item(name)
        return i && i.visible && i.width > 0 ? i : null
    }
    function proxy() { return NavtexModel.getSortFilterProxyModel() }
    function rows() {
        var p = proxy(), out = []
        for (var r = 0; r < p.rowCount(); ++r) {
            var i = p.index(r, 0)
            out.push(p.data(i, 258) + p.data(i, 260))
        }
        return out
    }
    function findText(item, text) {
        if (!item)
            return false
        if (item.visible === false)
            return false
        if (item.text !== undefined && String(item.text) === text)
            return true
        for (var i = 0; i < item.children.length; ++i)
            if (findText(item.children[i], text))
                return true
        return false
    }
    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    function inView(item) {
        var flick = Driver.item("dictionaryPage.themes")
        if (!flick)
            return true
        var f = Driver.rectOf(flick), r = Driver.rectOf(item)
        if (r.y >= f.y && r.y + r.height <= f.y + f.height)
            return true
        flick.contentY = Math.max(0, Math.min(flick.contentHeight - flick.height, flick.contentY + (r.y + r.height - (f.y + f.height)) + 4))
        return false
    }
    function clickRow(row) {
        var table = visible("NavtexMessagesTable")
        var r = Driver.rectOf(table)
        Driver.clickAt(r.x + 250, r.y + table.headerHeight + table.rowHeight * (row + 0.5))
    }
    Timer {
        interval: 300; repeat: true; running: true
        onTriggered: {
            driver.tries += 1
            if (!driver.noticeSeen && driver.findText(driver.parent, "NAVTEX message received"))
                driver.noticeSeen = true
            if (driver.step < 99 && (driver.tries > 300 || Date.now() - driver.startedAt > 240000)) {
                driver.check("gave.up", "at step " + driver.step)
                Driver.screenshot("%SHOTS%/navtex_stuck.png")
                console.log("DONE")
                driver.step = 99
                return
            }
            var i
            switch (driver.step) {
            case 0:
                i = driver.visible("buttonMenu")
                if (i && typeof NavtexModel !== "undefined") {
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 1:
                i = driver.visible("buttonNavtex")
                if (i) {
                    var x = Driver.centreOf(i).x
                    if (x > 0 && x === driver.lastX) {
                        if (Driver.click(i))
                            driver.next()
                    }
                    driver.lastX = x
                } else if (driver.tries % 20 === 0) {
                    Driver.click(driver.visible("buttonMenu"))
                }
                break
            case 2:
                if (driver.visible("NavtexMessagesTable") && driver.proxy().rowCount() === 5) {
                    driver.check("list", driver.rows().join(","))
                    driver.check("list.shot", Driver.screenshot("%SHOTS%/navtex_list.png"))
                    driver.next()
                }
                break
            case 3:
                // The receiver's warning of the start comes in about 30 s later.
                if (driver.proxy().rowCount() === 6 && driver.noticeSeen) {
                    driver.check("arrived", driver.rows().join(","))
                    driver.check("arrival.unread", driver.proxy().data(driver.proxy().index(0, 0), 264))
                    driver.check("arrival.shot", Driver.screenshot("%SHOTS%/navtex_arrival.png"))
                    driver.next()
                }
                break
            case 4:
                // A press on the time's title sorts the oldest first, a second the newest first.
                i = driver.findNamed(driver.visible("NavtexMessagesTable"), "columnTitle1")
                if (i) {
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 5:
                if (driver.rows()[0] === "L07") {
                    driver.check("sorted.ascending", driver.rows().join(","))
                    if (Driver.click(driver.findNamed(driver.visible("NavtexMessagesTable"), "columnTitle1")))
                        driver.next()
                }
                break
            case 6:
                i = driver.visible("navtexSubjectFilter")
                if (driver.rows()[0] === "L22" && i) {
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 7:
                // The fifth subject, "Meteorological forecasts", chosen from the opened list.
                i = driver.visible("navtexSubjectFilter")
                if (i.popup.visible) {
                    for (var k = 0; k < 5; ++k)
                        Driver.keyClick(Qt.Key_Down)
                    Driver.keyClick(Qt.Key_Return)
                    driver.next()
                } else if (driver.tries % 10 === 0) {
                    Driver.click(i)
                }
                break
            case 8:
                i = driver.visible("navtexSubjectFilter")
                if (driver.rows().join(",") === "L12" && !i.popup.visible) {
                    driver.check("filtered", i.currentText + ":" + driver.rows().join(","))
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 9:
                i = driver.visible("navtexSubjectFilter")
                if (i.popup.visible) {
                    for (var u = 0; u < 5; ++u)
                        Driver.keyClick(Qt.Key_Up)
                    Driver.keyClick(Qt.Key_Return)
                    driver.next()
                } else if (driver.tries % 10 === 0) {
                    Driver.click(i)
                }
                break
            case 10:
                if (driver.proxy().rowCount() === 6 && !driver.visible("navtexSubjectFilter").popup.visible) {
                    driver.check("unfiltered", driver.visible("navtexSubjectFilter").currentText)
                    driver.next()
                }
                break
            case 11:
                i = driver.rows().indexOf("L21")
                if (i >= 0) {
                    driver.clickRow(i)
                    driver.next()
                }
                break
            case 12:
                i = driver.visible("navtexMessageBody")
                if (i) {
                    driver.check("body.has.area", i.text.indexOf("59-53.8N 010-40.0E") >= 0)
                    if (Driver.click(driver.visible("navtexAddUserObject")))
                        driver.next()
                }
                break
            case 13:
                i = driver.visible("theme_Mariners Objects")
                if (i && driver.visible("navtexWindow") && driver.inView(i)) {
                    driver.check("window.text", driver.visible("navtexEditText").text.indexOf("HYDROGRAPHIC SURVEY") >= 0)
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 14:
                i = driver.visible("class_Mariners Objects_Area")
                if (i && driver.inView(i)) {
                    if (Driver.click(i))
                        driver.next()
                } else if (driver.tries % 20 === 0) {
                    var theme = driver.visible("theme_Mariners Objects")
                    if (theme && driver.inView(theme))
                        Driver.click(theme)
                }
                break
            case 15:
                i = driver.visible("manUpdEditPage")
                if (i && driver.visible("editPage.save") && driver.visible("navtexCoordsToUO")) {
                    if (Driver.click(driver.visible("navtexCoordsToUO")))
                        driver.next()
                }
                break
            case 16:
                i = driver.visible("manUpdEditPage")
                if (i && i.points.length === 4) {
                    driver.check("points", i.points.length)
                    driver.check("button.back", driver.visible("navtexCoordsToUO").enabled)
                    driver.check("area.shot", Driver.screenshot("%SHOTS%/navtex_area_on_chart.png"))
                    if (Driver.click(driver.visible("navtexInfoToUO")))
                        driver.next()
                } else if (driver.tries % 30 === 0 && driver.visible("navtexCoordsToUO")) {
                    Driver.click(driver.visible("navtexCoordsToUO"))
                }
                break
            case 17:
                if (ManualUpdatesObjectAttributesModel.availableAttributes.indexOf("Information") < 0) {
                    driver.check("information.added", true)
                    if (Driver.click(driver.visible("navtexInfoToUO")))
                        driver.next()
                }
                break
            case 18:
                i = driver.visible("navtexWindowInfo")
                if (i && driver.findText(i, "The user object has no information attribute")) {
                    driver.check("second.info", "The user object has no information attribute")
                    if (Driver.click(driver.visible("editPage.save")))
                        driver.next()
                }
                break
            case 19:
                if (!driver.visible("manUpdEditPage")) {
                    Driver.click(driver.visible("navtexWindowClose"))
                    if (Driver.click(driver.visible("buttonSettings") || driver.visible("buttonMenu")))
                        driver.next()
                } else if (driver.tries % 20 === 0 && driver.visible("editPage.save")) {
                    Driver.click(driver.visible("editPage.save"))
                }
                break
            case 20:
                i = driver.visible("settingsTile_NAVTEX")
                if (i) {
                    if (Driver.click(i))
                        driver.next()
                } else if (driver.tries % 10 === 0) {
                    var settings = driver.visible("buttonSettings")
                    Driver.click(settings ? settings : driver.visible("buttonMenu"))
                }
                break
            case 21:
                i = driver.visible("navtexFilterPage")
                if (i && driver.visible("navtexSubject_I")) {
                    driver.check("filter.stations", driver.visible("navtexStation_X") !== null)
                    driver.check("filter.subject.I", driver.visible("navtexSubject_I").text)
                    driver.check("filter.subject.A", driver.visible("navtexSubject_A").text)
                    driver.check("filter.checked", driver.visible("navtexStation_L").checked)
                    driver.check("filter.shot", Driver.screenshot("%SHOTS%/navtex_filter_page.png"))
                    if (Driver.click(driver.visible("navtexStation_B")))
                        driver.next()
                } else if (driver.tries % 20 === 0 && driver.visible("settingsTile_NAVTEX")) {
                    Driver.click(driver.visible("settingsTile_NAVTEX"))
                }
                break
            case 22:
                if (driver.visible("navtexStation_B") && !driver.visible("navtexStation_B").checked) {
                    driver.check("station.B", "unchecked")
                    if (Driver.click(driver.visible("buttonMenu")))
                        driver.next()
                }
                break
            case 23:
                i = driver.visible("buttonNavtex")
                if (i) {
                    var bx = Driver.centreOf(i).x
                    if (bx > 0 && bx === driver.lastX) {
                        if (Driver.click(i))
                            driver.next()
                    }
                    driver.lastX = bx
                } else if (driver.tries % 20 === 0) {
                    Driver.click(driver.visible("buttonMenu"))
                }
                break
            case 24:
                i = driver.findNamed(driver.visible("NavtexMessagesTable"), "navtexDelete_0")
                if (i && i.visible && driver.proxy().rowCount() === 6) {
                    if (Driver.click(i))
                        driver.next()
                }
                break
            case 25:
                i = driver.visible("navtexDeleteQuestion")
                if (i) {
                    driver.check("delete.question", i.title)
                    if (Driver.click(driver.findNamed(i, "applyButton")))
                        driver.next()
                }
                break
            case 26:
                if (driver.proxy().rowCount() === 5 && !driver.visible("navtexDeleteQuestion")) {
                    driver.check("after.delete", driver.rows().join(","))
                    if (Driver.click(driver.visible("navtexDeleteAll")))
                        driver.next()
                }
                break
            case 27:
                i = driver.visible("navtexDeleteAllQuestion")
                if (i) {
                    driver.check("delete.all.question", i.title)
                    if (Driver.click(driver.findNamed(i, "applyButton")))
                        driver.next()
                }
                break
            case 28:
                if (driver.proxy().rowCount() === 0) {
                    driver.check("after.delete.all", NavtexModel.rowCount())
                    console.log("DONE")
                    driver.step = 99
                    Driver.quit()
                }
                break
            }
        }
    }
}
)";

// Runs the sqlite3 command-line program on the file and returns what it prints, without the final
// newline. Several result rows stay separated by newlines, so comparing with a one-line text also
// proves that there is just one row.
QString sqlite3Answer(const QString& file, const QString& sql)
{
    QProcess sqlite;
    // Arguments go to the program as a list, without a shell, so the quotes, spaces and percent
    // signs of the SQL need no escaping. The program has to be on the search path.
    sqlite.start("sqlite3", {"-batch", file, sql});
    // Gives an empty string when the program cannot be started or needs more than 30 s. An SQL
    // error ends up the same way, because its message goes to the standard error channel, which is
    // not read; the caller's comparison then fails against an empty text.
    return sqlite.waitForFinished(30000) ? QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed() : QString();
}

// One console and one pass of the script serve all tests below, so each test checks a slice of the
// same session: the list, then sorting, arrival, the user chart, the filters and the deletion. The
// script needs a scenario whose receiver starts with five messages and gets a sixth later, as
// steps 2 and 3 wait for exactly these counts.
class HostNavtexTest : public ecs_test::DrivenHostSuite<HostNavtexTest> {
protected:
    static void SetUpTestSuite()
    {
        // The time limits are nested. A single step may take 300 ticks of 300 ms, about 90 s, and
        // the script as a whole 240 s; then it prints "gave.up" with the step's number and takes a
        // picture. Both lie below the 280 and the 300000 given here, so a stuck step can still
        // report itself. Keep this order when the script grows.
        startHost(ECS_HOST_PROGRAM, kHostNavtexDriver, {"--scenario", ECS_SCENARIO, "--quit-after", "280"}, 300000);
    }
};

// Checks the list as the panel first shows it, before any click on a title. Each entry is two
// fields of one row joined without a space, read through the sort and filter model, so the order
// is that of the table and not of the source model.
TEST_F(HostNavtexTest, ThePanelListsTheReceiversMessagesNewestFirst)
{
    // Step 2 prints this as soon as there are exactly five rows, so the sixth message must not
    // come in before the menu and the panel have been opened.
    EXPECT_EQ(host->check("list"), "L12,L21,L05,L03,L07");
    EXPECT_EQ(host->check("list.shot"), "true");
    // The check above is the script's answer from taking the picture; this one makes sure that the
    // file is there for the test process too.
    EXPECT_TRUE(QFileInfo::exists(host->shot("navtex_list")));
}

// Covers steps 4 to 10. Sorting comes first and is put back to newest first by a second press, and
// the filter is put back to "All", so the later steps find all six rows again.
TEST_F(HostNavtexTest, TitlesSortAndTheFilterBarFilters)
{
    // The first press on the time's title turns the order round, so this is the exact reverse of
    // the list with the newly arrived L22: what was last, L07, is now first. The script takes L07
    // in the first row as the sign that the sort is done.
    EXPECT_EQ(host->check("sorted.ascending"), "L07,L03,L05,L21,L12,L22");
    // Five presses of the Down key from the first entry, "All", reach the fifth subject. The text
    // before the colon is the filter's current entry, the rest are the rows left, so both the
    // choice and its effect are checked.
    EXPECT_EQ(host->check("filtered"), "Meteorological forecasts:L12");
    // Five presses of the Up key lead back to the first entry. The script prints this after the
    // row count is six again and the list has closed, as an open list would be in the way of the
    // next click on the table.
    EXPECT_EQ(host->check("unfiltered"), "All");
}

// Step 3 needs both the sixth row and the notice. The notice is searched for on every tick from
// the start and remembered in a flag, so it counts even if it has vanished by the time the row is
// seen.
TEST_F(HostNavtexTest, TheWarningReceivedAfterTheStartBringsItsNoticeAndRow)
{
    // The new message L22 stands in front and the other five keep their order.
    EXPECT_EQ(host->check("arrived"), "L22,L12,L21,L05,L03,L07");
    // Read from row 0, which is L22 while the newest message comes first; with another default
    // order this would look at a different message.
    EXPECT_EQ(host->check("arrival.unread"), "true");
}

// Follows message L21 from its text to the stored chart object. The script checks each stage on
// the screen, and the database is then asked whether the saved object really holds the area, its
// positions and the text.
TEST_F(HostNavtexTest, TheAreaWarningBecomesASavedUserChartArea)
{
    // Looks for the position 59-53.8N 010-40.0E in the opened text, which shows that the click hit
    // L21. Its row is looked up by name first, so the click does not depend on a fixed place in
    // the table.
    EXPECT_EQ(host->check("body.has.area"), "true");
    EXPECT_EQ(host->check("window.text"), "true");
    // The script prints this once the edit page holds exactly four points, and presses the button
    // again every 30 ticks until then. With any other number the line is not printed at all, so a
    // failure here shows no count.
    EXPECT_EQ(host->check("points"), "4");
    EXPECT_EQ(host->check("button.back"), "true");
    // Printed when "Information" is no longer among the attributes that can still be added, which
    // is how the script knows that the first press used it.
    EXPECT_EQ(host->check("information.added"), "true");
    // The second press on the same button finds the attribute already taken, and the window
    // answers with this notice. The object is saved after that, so the refused press is part of
    // what the database checks below see.
    EXPECT_EQ(host->check("second.info"), "The user object has no information attribute");
    EXPECT_TRUE(QFileInfo::exists(host->shot("navtex_area_on_chart")));
    const QString store = host->configRoot() + "/chart-engine/manual-updates.db3";
    // The three columns are joined into one text, which saves a query for each. The 4 here is the
    // geometry type and not the number of points, which the next query counts. A second object
    // would add a line and fail the comparison.
    EXPECT_EQ(sqlite3Answer(store, "SELECT class_name || ' ' || geometry_type || ' ' || dataset_name FROM objects"),
              "Area 4 mariner_objects");
    // Counts the whole table without a link to the object, which works because the area is the
    // single object in the store.
    EXPECT_EQ(sqlite3Answer(store, "SELECT count(*) FROM points"), "4");
    // The text was sent to the object twice but must be stored once: 2 would mean that the refused
    // press had added it again.
    EXPECT_EQ(sqlite3Answer(store, "SELECT count(*) FROM attributes WHERE value LIKE '%HYDROGRAPHIC SURVEY%'"), "1");
}

// Reads the filter page in step 21, before the click on station B, and then checks what that click
// left on the screen and in the file.
TEST_F(HostNavtexTest, TheSettingsTileOpensTheFilterPage)
{
    // Station X is the last letter in the stored list of transmitters below, so its box being
    // visible shows that the row of stations is filled up to its end.
    EXPECT_EQ(host->check("filter.stations"), "true");
    EXPECT_EQ(host->check("filter.subject.I"), "Currently not used (I)");
    EXPECT_EQ(host->check("filter.subject.A"), "Navigational warnings (A)");
    // Station L sends the messages used by this suite; its box is read while the filters are still
    // untouched.
    EXPECT_EQ(host->check("filter.checked"), "true");
    EXPECT_TRUE(QFileInfo::exists(host->shot("navtex_filter_page")));
    // A click stores the frequency's boxes with the receiver at once.
    EXPECT_EQ(host->check("station.B"), "unchecked");
    QFile filters(host->configRoot() + "/navtex/filters.json");
    // Stops the test here if the file cannot be opened, since reading on would compare empty
    // strings and hide the real cause.
    ASSERT_TRUE(filters.open(QIODevice::ReadOnly));
    // A broken file or an absent key gives an empty object rather than an error, so it shows up as
    // empty strings in the two comparisons below.
    const QJsonObject notOverAir = QJsonDocument::fromJson(filters.readAll()).object().value("0").toObject();
    // The letters A to X without B: one click takes out one letter, and the other 23 stay in
    // order.
    EXPECT_EQ(notOverAir.value("transmitters").toString(), "ACDEFGHIJKLMNOPQRSTUVWX");
    // The click on a station must leave the subjects alone, so all twelve letters from A to L are
    // still there.
    EXPECT_EQ(notOverAir.value("subjects").toString(), "ABCDEFGHIJKL");
}

// Steps 24 to 28 come last, since they empty the list the other steps work on. Both ways of
// deleting ask first, and the script confirms each question with its apply button.
TEST_F(HostNavtexTest, MessagesAreDeletedOneByOneAndAllAtOnce)
{
    EXPECT_EQ(host->check("delete.question"), "Delete message?");
    // The button of row 0 removes L22, the newest message, which leaves the same five rows as at
    // the start. The script waits until the question has closed before it presses "delete all".
    EXPECT_EQ(host->check("after.delete"), "L12,L21,L05,L03,L07");
    EXPECT_EQ(host->check("delete.all.question"), "Delete all messages?");
    // The script waits for the filtered view to be empty but prints the count of the source model,
    // so messages merely hidden by a filter would show up here.
    EXPECT_EQ(host->check("after.delete.all"), "0");
    // Deleting has to reach the disk as well, or the messages could come back at the next start.
    // The pattern leaves out filters.json, which lies in the same folder and has to survive.
    EXPECT_TRUE(QDir(host->configRoot() + "/navtex").entryList({"*.ntx"}, QDir::Files).isEmpty());
}

} // namespace
