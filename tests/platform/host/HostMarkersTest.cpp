/*
 * Drives the "Markers" page in one run of the host, checks what the driver logged and then reads
 * the markers file of that run. The driver's timer steps through its phases and mostly waits until
 * the model shows the effect of the step before. The rows therefore keep a known order: row 0 is
 * turned to the south and later deleted, row 1 gets the typed latitude and ends up first. The
 * tests share the run through static members and change nothing in it, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "DrivenHost.h"
#include "ToolOutput.h"

namespace {

// Opens "Markers" from the menu, places three markers with clicks on the chart, watches their
// distances follow the sailing ship, reads the page's distance texts in both unit settings and
// deletes the first marker with the Delete key.
const char* const kHostMarkersDriver = R"(
import QtQuick 2.15
import vlm.settings 1.3
Item {
    id: driver
    property int phase: 0
    property int placed: 0
    property double since: 0
    property string firstDistance: ""
    readonly property double startedAt: Date.now()
    function check(name, value) { console.log("CHECK " + name + "=" + value) }
    function cell(row, role) { return MarkersModel.data(MarkersModel.index(row, 0), role) }
    Timer {
        interval: 250; repeat: true; running: true
        onTriggered: {
            if (driver.phase < 9 && Date.now() - driver.startedAt > 150000) {
                driver.check("gave.up", "in phase " + driver.phase)
                console.log("DONE")
                driver.phase = 9
                return
            }
            var page = Driver.item("MarkersWidget")
            if (driver.phase === 0) {
                if (typeof MarkersModel === "undefined" || Driver.mainSceneCentre().length === 0)
                    return
                if (page && page.visible) {
                    driver.check("rows.start", MarkersModel.rowCount())
                    driver.phase = 1
                    return
                }
                var button = Driver.item("buttonMarkers")
                if (button && button.visible && Driver.click(button)) {
                    driver.since = Date.now()
                } else if (Date.now() - driver.since > 5000) {
                    Driver.click(Driver.item("buttonMenu"))
                    driver.since = Date.now()
                }
            } else if (driver.phase === 1) {
                var chart = Driver.rectOf(Driver.item("main"))
                var spots = [[0.3, 0.3], [0.7, 0.35]]
                if (driver.placed < 2 && MarkersModel.rowCount() === driver.placed) {
                    var at = spots[driver.placed]
                    Driver.clickAt(chart.x + chart.width * at[0], chart.y + chart.height * at[1])
                    driver.placed += 1
                } else if (driver.placed === 2 && MarkersModel.rowCount() === 2) {
                    // The third at the chart's centre.
                    if (Driver.click(Driver.item("markersSet")))
                        driver.placed += 1
                } else if (MarkersModel.rowCount() === 3) {
                    var indexes = []
                    for (var r = 0; r < 3; ++r)
                        indexes.push(driver.cell(r, 257))
                    driver.check("indexes", indexes.join(","))
                    driver.check("set.enabled", Driver.item("markersSet").enabled)
                    var centre = Driver.mainSceneCentre()
                    driver.check("third.lat", driver.cell(2, 258))
                    driver.check("centre", centre[0].toFixed(4) + "," + centre[1].toFixed(4))
                    driver.firstDistance = driver.cell(0, 260)
                    driver.check("bearing", driver.cell(0, 261))
                    driver.check("lat", driver.cell(0, 258))
                    driver.since = Date.now()
                    driver.phase = 2
                }
            } else if (driver.phase === 2) {
                // The ship sails on: the distances follow it.
                if (driver.cell(0, 260) === driver.firstDistance && Date.now() - driver.since < 60000)
                    return
                driver.check("distance.moved", driver.cell(0, 260) !== driver.firstDistance)
                driver.check("shot", Driver.screenshot("%SHOTS%/markers_page.png"))
                var ecs = Settings.ECS
                ecs.setSetting(EcsSettings.UNITS_DISTANCE, 0, false)
                ecs.setSetting(EcsSettings.UNITS_SMALL_DISTANCE, 0, false)
                driver.check("text.cables", page.distanceText(0.5))
                driver.check("text.miles", page.distanceText(1))
                ecs.setSetting(EcsSettings.UNITS_DISTANCE, 1, false)
                ecs.setSetting(EcsSettings.UNITS_SMALL_DISTANCE, 1, false)
                driver.check("text.metres", page.distanceText(0.5))
                driver.check("text.kilometres", page.distanceText(1))
                // The hemisphere label turns the latitude to the south and commits it.
                if (!Driver.click(Driver.item("markerLatHemisphere0")))
                    return
                driver.check("south", driver.cell(0, 258))
                // A latitude typed into the second row's editor and taken with Enter.
                var field = Driver.item("markerLat1")
                field.forceActiveFocus()
                field.cursorPosition = 0
                var typed = "45\u00B030.000"
                for (var d = 0; d < typed.length; ++d)
                    Driver.keyClick(typed.charCodeAt(d))
                Driver.keyClick(Qt.Key_Return)
                driver.phase = 3
            } else if (driver.phase === 3) {
                if (driver.cell(1, 258).indexOf("45") !== 0 && Date.now() - driver.since < 90000)
                    return
                driver.check("typed", driver.cell(1, 258))
                page.selectedRow = 0
                page.forceActiveFocus()
                Driver.keyClick(Qt.Key_Delete)
                driver.phase = 4
            } else if (driver.phase === 4) {
                if (MarkersModel.rowCount() !== 2)
                    return
                driver.check("after.delete", driver.cell(0, 257) + "," + driver.cell(1, 257))
                console.log("DONE")
                driver.phase = 9
                Driver.quit()
            }
        }
    }
}
)";

// googletest makes a new fixture object for every test, so the host and the result of waiting for
// it are static; otherwise each test would have to repeat the whole run.
class HostMarkersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        host = new ecs_test::DrivenHost;
        host->start(ECS_HOST_PROGRAM, kHostMarkersDriver, {"--scenario", ECS_SCENARIO, "--quit-after", "220"});
        // The driver stops itself after 150000 ms and logs DONE with the phase it hung in, so the
        // longer limit here leaves it time to report.
        finished = host->waitDone(180000);
    }
    static void TearDownTestSuite()
    {
        // The host object has to live until the last test is done, since the tests still ask it
        // for values, paths and its output.
        delete host;
        host = nullptr;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test compares the
        // values of an unfinished run. The check below is not fatal: after a driver that gave up,
        // the body still runs and shows which values are missing.
        ASSERT_TRUE(finished) << host->tail();
        EXPECT_EQ(host->check("gave.up"), "<none>") << host->tail();
    }

    static inline ecs_test::DrivenHost* host = nullptr;
    static inline bool finished = false;
};

TEST_F(HostMarkersTest, ThreeMarkersFromTheChartFollowTheShipAndTheDeleteKeyRemovesOne)
{
    EXPECT_EQ(host->check("rows.start"), "0");
    EXPECT_EQ(host->check("indexes"), "1,2,3");
    // Read with all three markers in place: placing the third does not disable the button that
    // placed it.
    EXPECT_EQ(host->check("set.enabled"), "true");
    // The driver waits up to 60000 ms for the distance in row 0 to change and then logs the
    // comparison either way, so a distance that stands still gives "false" here and the run goes
    // on.
    EXPECT_EQ(host->check("distance.moved"), "true");
    EXPECT_NE(host->check("bearing").find("\u00B0"), std::string::npos) << host->check("bearing");
    EXPECT_NE(host->check("lat"), "N/D");
    // Deleting takes number 1 away and leaves the others their numbers; they are not counted anew
    // as 1,2.
    EXPECT_EQ(host->check("after.delete"), "2,3");
    // "Set" puts the third at the chart's centre.
    const QString third = QString::fromStdString(host->check("third.lat"));
    const QStringList centre = QString::fromStdString(host->check("centre")).split(',');
    ASSERT_EQ(centre.size(), 2) << host->check("centre");
    // In the QString the degree sign is one character, so the text after it starts at degree + 1;
    // in a UTF-8 std::string it would take two bytes.
    const int degree = third.indexOf(QChar(0x00B0));
    ASSERT_GT(degree, 0) << third.toStdString();
    // In "59°53.100'N" the sign is at 2: left(2) gives 59, the six characters from 3 give 53.100,
    // and 59 + 53.1 / 60 is 59.885. The hemisphere letter is not read, so the comparison needs a
    // chart centre north of the equator.
    const double latitude = third.left(degree).toDouble() + third.mid(degree + 1, 6).toDouble() / 60.0;
    // The centre is logged with four decimals of a degree and the marker with three of a minute,
    // so rounding alone can part them by about 0.00006; the tolerance is well above that.
    EXPECT_NEAR(latitude, centre[0].toDouble(), 1e-3) << third.toStdString();
    EXPECT_TRUE(QString::fromStdString(host->check("south")).endsWith("'S")) << host->check("south");
    // The driver types only the digits, the point and the degree sign; the minute mark and the
    // hemisphere are there without being typed.
    EXPECT_EQ(host->check("typed"), "45\u00B030.000'N");
    EXPECT_EQ(host->check("shot"), "true");
    // size() is 0 for a missing file too, so this one check covers both a missing and an empty
    // picture.
    EXPECT_GT(QFileInfo(host->shot("markers_page")).size(), 0);
}

TEST_F(HostMarkersTest, ThePageWritesDistancesInTheChosenUnits)
{
    // The driver asks for 0.5 and 1 nautical mile under both pairs of settings, so the small and
    // the large unit of each are written. 0.5 NM is 5 cables or 0.5 * 1852 = 926 m; 1 NM is 1.852
    // km, cut to two decimals as 1.85.
    const std::pair<const char*, const char*> cases[] = {{"text.cables", "5.00 cbl"},
                                                         {"text.miles", "1.00 NM"},
                                                         {"text.metres", "926.0 m"},
                                                         {"text.kilometres", "1.85 km"}};
    for (const auto& [name, text] : cases) {
        EXPECT_EQ(host->check(name), text) << name;
    }
}

TEST_F(HostMarkersTest, TheMarkersDatabaseKeepsWhatIsLeftInAFileJsonToolReads)
{
    const QString file = host->configRoot() + "/data/markers/markers.json";
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // json.tool parses the file before it prints it, so a second parser besides Qt's has to accept
    // it. Text that is not JSON ends as an empty array and fails the size check below.
    const QString text = ecs_test::toolOutput("python3", {"-m", "json.tool", file});
    const QJsonArray markers = QJsonDocument::fromJson(text.toUtf8()).array();
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers.at(0).toObject().value("index").toInt(), 2);
    EXPECT_EQ(markers.at(1).toObject().value("index").toInt(), 3);
    // 45°30.000' is 45 + 30 / 60 = 45.5. It was typed into the second row, which became the first
    // entry when number 1 was deleted.
    EXPECT_DOUBLE_EQ(markers.at(0).toObject().value("latitude").toDouble(), 45.5) << "the typed latitude";
}

} // namespace
