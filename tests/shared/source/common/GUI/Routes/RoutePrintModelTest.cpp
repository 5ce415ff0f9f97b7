/*
 * Tests the route print model from the stored or edited route through to the PDF on a medium. An
 * application over a fake database of two routes is started per suite, and the tests share it
 * together with its settings, route store and thread pool, so whatever a test changes there must
 * be put back. A test usually builds its own model, requests a document, waits for
 * documentChanged, and picks the published HTML apart table by table. The media tests go on to
 * save that document and inspect the PDF with command line tools; they skip themselves when
 * ECS_TEST_MEDIA is not set.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QQmlContext>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QThreadPool>

#include <future>
#include <memory>
#include <vector>

#include "FakeRoutesDb.h"
#include "GUI/GuiBase.h"
#include "GUI/Routes/HTMLFormatter.h"
#include "GUI/Routes/RoutePrintModel.h"
#include "GUI/Routes/RoutesEditModel.h"
#include "GUI/Routes/RoutesListModel.h"
#include "ManualTimeSource.h"
#include "Settings/EcsSettings.h"
#include "SettingsTestEnvironment.h"
#include "StartedApplication.h"
#include "TestMedia.h"
#include "ToolOutput.h"
#include "Voyage/Routes.h"
#include "app/App.h"
#include "utils/ecsUtils.h"

using velmora::ecs::App;
using velmora::ecs::WaypointSchedule;
using velmora::ecs::gui::RoutePrintModel;
using velmora::ecs::gui::RoutePrintUnits;
using ES = velmora::ecs::settings::EcsSettings;
namespace gui = velmora::ecs::gui;

namespace {

// Made in SetUpTestSuite and deleted in TearDownTestSuite. The media fixture inherits both, so the
// application is started and torn down once for each of the two suites, one after the other.
ecs_test::StartedApplication* g_routePrintModelApp = nullptr;
std::shared_ptr<ecs_test::FakeRoutesDb> g_db;

// What the documents print in place of a time that is missing, in the same layout as timeText
// gives for a real one.
const QString kNoTime = "--.--.---- --:--";

// Latitude and longitude are in degrees, the stay is in seconds. The planned speed is fixed at 10
// knots, which the unit test relies on when it expects 18.52 km/h.
Waypoint waypoint(double lat, double lon, const std::wstring& name, int stay = 0)
{
    Waypoint w;
    w.position = QGeoCoordinate(lat, lon);
    w.name = name;
    w.stayTime = stay;
    w.plannedSpeed = 10.0;
    return w;
}

// Kiel to Oslo in three legs: the third point unnamed, a stay of an hour at the second, two
// event marks at the first and one at the second.
Route kielOslo()
{
    Route route;
    route.uid = L"kiel-oslo";
    route.name = L"Kiel Oslo";
    route.author = L"Mate";
    route.version = 3;
    route.timeChanged = 1765375509;
    route.etd = 1765375509;
    // Oslo, the last point, carries a stay of 7200 s although the document must show none at the
    // ends of a route; with a zero here the test of that rule would prove less.
    route.waypoints = {waypoint(54.33, 10.15, L"Kiel"), waypoint(55.50, 10.90, L"Great Belt", 3600),
                       waypoint(57.70, 10.70, L""), waypoint(59.90, 10.74, L"Oslo", 7200)};
    // One mark is reused for all three: push_back stores a copy, so changing the description
    // afterwards leaves the marks already added alone, while the position and both alarms stay the
    // same in all of them.
    RouteEventMark mark;
    mark.position = QGeoCoordinate(54.40, 10.20);
    mark.description = L"Call pilot";
    mark.distAlarm = 1.5;
    mark.timeAlarm = 10;
    route.waypoints[0].eventMarks.push_back(mark);
    mark.description = L"Lights";
    route.waypoints[0].eventMarks.push_back(mark);
    mark.description = L"Report VTS";
    route.waypoints[1].eventMarks.push_back(mark);
    return route;
}

// One entry per waypoint, arrival first and departure second. Arrivals lie 36000 s apart and each
// departure follows 600 s later, so the second point arrives at etd + 36000 and leaves at etd +
// 36600.
std::vector<WaypointSchedule> scheduleOf(const Route& route)
{
    std::vector<WaypointSchedule> schedule;
    for (size_t i = 0; i < route.waypoints.size(); ++i) {
        schedule.push_back({route.etd + static_cast<int64_t>(i) * 36000, route.etd + static_cast<int64_t>(i) * 36000 + 600});
    }
    return schedule;
}

// Converts to the local time zone, so the expected texts follow the zone of the machine that runs
// the tests. Seconds are dropped.
QString timeText(int64_t secs)
{
    return QDateTime::fromSecsSinceEpoch(secs).toLocalTime().toString("dd.MM.yyyy hh:mm");
}

// The rows of the table captioned `title` (or of the first table when it is empty), each as
// the texts of its cells.
std::vector<QStringList> tableRows(const QString& html, const QString& title)
{
    int from = 0;
    if (!title.isEmpty()) {
        // The caption must stand directly before its table, with nothing between the closing
        // paragraph tag and the table tag. An unknown caption gives no rows at all, which callers
        // catch by asserting on the row count.
        from = html.indexOf(">" + title + "</p><table");
        if (from < 0) {
            return {};
        }
    }
    const int begin = html.indexOf("<table", from);
    // The first closing tag ends the table, so this works for tables that hold no other table, and
    // for cell texts whose own markup has been escaped.
    const int end = html.indexOf("</table>", begin);
    const QString table = html.mid(begin, end - begin);
    std::vector<QStringList> rows;
    // The capture is the shortest run up to the end of the cell, still in its HTML form: an
    // ampersand comes back as &amp; and a blank header cell as &nbsp;.
    static const QRegularExpression cell("<td><p[^>]*>(.*?)</p></td>");
    // The piece before the first row tag is the table's opening tag and is dropped. A table
    // without rows therefore yields an empty vector rather than one empty row.
    for (const QString& row : table.split("<tr>").mid(1)) {
        QStringList cells;
        auto it = cell.globalMatch(row);
        while (it.hasNext()) {
            cells << it.next().captured(1);
        }
        rows.push_back(cells);
    }
    return rows;
}

// With ECS_SCREENSHOT_DIR set, a copy of the file is left there for a look.
void keep(const QString& path, const QString& name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        QDir().mkpath(directory);
        // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
        QFile::remove(directory + "/" + name);
        QFile::copy(path, directory + "/" + name);
    }
}

using ecs_test::toolOutput;

// Page 1 of the PDF as poppler renders it at 50 dpi: the box around what is drawn on it, and
// the share of its pixels that are not white.
struct Ink {
    // Stays a null rectangle when no pixel is dark enough to count.
    QRect box;
    double share = 0.0;
    // In pixels of the rendered image, not in points; empty when the image could not be loaded.
    QSize page;
};
Ink inkOfFirstPage(const QString& pdf)
{
    // With -singlefile the tool writes exactly prefix.png, without a page number. The image lands
    // beside the PDF, on the medium itself in the media tests, so it is removed as soon as it is
    // loaded.
    const QString prefix = pdf + "-page";
    toolOutput("pdftoppm", {"-r", "50", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, prefix});
    const QImage image(prefix + ".png");
    QFile::remove(prefix + ".png");
    Ink ink;
    ink.page = image.size();
    int marked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels of gray 160 and lighter are left out, so pale shading and faint edges of
            // letters count neither for the share nor for the box.
            if (qGray(image.pixel(x, y)) < 160) {
                ++marked;
                ink.box |= QRect(x, y, 1, 1);
            }
        }
    }
    // A missing image has no pixels, and the check keeps the division from being done by zero.
    ink.share = image.isNull() ? 0.0 : double(marked) / (image.width() * image.height());
    return ink;
}

// Holds no state of its own: the helpers are static and work on the shared application or on the
// model handed to them.
class RoutePrintModelTest : public ::testing::Test {
public:
    // The routes are seeded and the database handed over before the application starts. The
    // condition given to start holds once both seeded routes have reached the route store, which
    // the route list tests depend on.
    static void SetUpTestSuite()
    {
        g_db = ecs_test::FakeRoutesDb::create();
        Route first = kielOslo();
        g_db->seed(first);
        Route second;
        // This route has no author, modification time or departure, and its name contains markup,
        // so the route list can be checked for its N/D text and for escaping.
        second.uid = L"short";
        second.name = L"Short <b>hop</b>";
        second.waypoints = {waypoint(54.0, 10.0, L"A"), waypoint(54.0, 10.1, L"B")};
        g_db->seed(second);
        g_routePrintModelApp = new ecs_test::StartedApplication;
        // Under tests/support/with-test-media.sh the mounted test media stand for the sticks.
        if (!qEnvironmentVariableIsEmpty("ECS_TEST_MEDIA")) {
            // The system root becomes the directory that contains the path in ECS_TEST_MEDIA, not
            // that path itself. It is set before the application is started.
            qputenv("ECS_SYSTEM_ROOT", QFileInfo(qEnvironmentVariable("ECS_TEST_MEDIA")).path().toUtf8());
        }
        App::GetInstance()->setRoutesDatabaseManager(g_db);
        g_routePrintModelApp->start([] {
            auto* routes = App::GetInstance()->GetRoutes();
            return routes != nullptr && routes->getRoutes().size() == 2;
        });
    }
    static void TearDownTestSuite()
    {
        delete g_routePrintModelApp;
        g_routePrintModelApp = nullptr;
        g_db.reset();
    }
    void SetUp() override
    {
        // The log belongs to the whole suite; clearing it makes logged() answer for the current
        // test alone.
        g_routePrintModelApp->logger->clear();
        // Some tests switch units, so the defaults the others expect are set again here: 0 gives
        // nautical miles for distances, 0 gives cables for small distances, and 1 gives knots for
        // speed.
        ecs()->setSetting(ES::UNITS_DISTANCE, 0, false);
        ecs()->setSetting(ES::UNITS_SMALL_DISTANCE, 0, false);
        ecs()->setSetting(ES::UNITS_VESSEL_SPEED, 1, false);
    }

    static ES* ecs() { return App::GetInstance()->ecsSettings(); }
    static bool logged(const std::string& text) { return g_routePrintModelApp->logger->contains(text); }

    // A new document of this model: waits for its publication.
    static QString documentOf(RoutePrintModel& model, const std::function<void()>& request)
    {
        // The spy is attached before the request, so a publication cannot slip by unseen. Should
        // the wait run out, the expectation fails and the document returned is the one the model
        // held before.
        QSignalSpy changed(&model, &RoutePrintModel::documentChanged);
        request();
        EXPECT_TRUE(ecs_test::waitUntil([&] { return changed.count() > 0; }));
        return model.getDocument();
    }
    // Capturing the arguments by reference is enough, because documentOf runs the request before
    // it returns.
    static QString routeDocument(RoutePrintModel& model, const Route& route,
                                 const std::vector<WaypointSchedule>& schedule)
    {
        return documentOf(model, [&] { model.prepareRouteDocument(route, schedule); });
    }
    // Answers an empty text when no message came, so a comparison fails with a readable difference
    // instead of reading the last entry of an empty list.
    static QString lastInfo(const QSignalSpy& spy) { return spy.isEmpty() ? QString() : spy.last().at(0).toString(); }
};

TEST_F(RoutePrintModelTest, IsPublishedAndInitialisedWithThePdfEntryFirst)
{
    const QVariant published =
        App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("PrintController");
    QObject* model = App::GetInstance()->GetGui()->m_routePrintModel;
    ASSERT_NE(model, nullptr);
    // QML must see the same object that the GUI owns; a second model under that name would publish
    // documents to nobody.
    EXPECT_EQ(published.value<QObject*>(), model);
    const QStringList printers = App::GetInstance()->GetGui()->m_routePrintModel->getPrinterList();
    ASSERT_FALSE(printers.isEmpty());
    EXPECT_EQ(printers.first(), "Save to PDF");
}

TEST_F(RoutePrintModelTest, SecondsAndWaypointNames)
{
    // Seconds are cut off, not rounded: 90061 is 86400 + 3600 + 60 + 1 and reads 1d 1h 1m, while
    // 59 reads as zero minutes. A negative value stands for no duration and gives underscores.
    const std::vector<std::pair<int, QString>> cases = {
        {90061, "1d 1h 1m"}, {-1, "__d __h __m"}, {3600, "0d 1h 0m"}, {0, "0d 0h 0m"}, {59, "0d 0h 0m"},
        {86399, "0d 23h 59m"}, {172800, "2d 0h 0m"}};
    for (const auto& c : cases) {
        EXPECT_EQ(gui::secondsToString(c.first), c.second) << c.first;
    }
    // The index counts from zero and the printed number from one, so index 2 without a name
    // becomes WP 3.
    EXPECT_EQ(gui::waypointName(waypoint(0, 0, L""), 2), "WP 3");
    EXPECT_EQ(gui::waypointName(waypoint(0, 0, L"Buoy"), 2), "Buoy");
}

TEST_F(RoutePrintModelTest, RouteDocumentHoldsTheDetailsTheWaypointsAndTheEvents)
{
    RoutePrintModel model;
    const Route route = kielOslo();
    const QString html = routeDocument(model, route, scheduleOf(route));
    EXPECT_TRUE(html.contains(">ROUTE INFORMATION</p>"));
    EXPECT_EQ(model.getOrientation(), 1);
    // Made of the name with its blank turned into an underscore, then the version. The trailing
    // underscore is where the time is joined on when the document is saved.
    EXPECT_EQ(model.getFileBaseName(), "Kiel_Oslo_3_");
    EXPECT_TRUE(model.getIsRoutePrint());

    const auto description = tableRows(html, "Description");
    ASSERT_EQ(description.size(), 2u);
    EXPECT_EQ(description[0], (QStringList{"Name", "Author", "Modified", "Version", "ETD", "Length(NM)"}));
    // The comparison stops before the sixth cell, the length, which has a test of its own.
    EXPECT_EQ(description[1].mid(0, 5),
              (QStringList{"Kiel Oslo", "Mate", timeText(route.timeChanged), "3", timeText(route.etd)}));

    const auto rows = tableRows(html, "Route waypoints");
    // The header and four waypoints, so from here on rows[n] is the nth waypoint counted from one.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], model.getRouteColumnList());
    EXPECT_EQ(rows[0][3], "Turn radius(cbl)");
    EXPECT_EQ(rows[0][6], "Speed(kn)");
    EXPECT_EQ(rows[0][8], "Leg distance(NM)");
    EXPECT_EQ(rows[3][0], "WP 3");
    EXPECT_EQ(rows[1][1], velmora::ecs::ecsUtils::latToStr(54.33));
    EXPECT_EQ(rows[1][7], "GC");
    EXPECT_EQ(rows[1][10], "\u2191");
    // Stay times: none at the ends, whatever the record holds.
    EXPECT_EQ(rows[1][11], "__d __h __m");
    EXPECT_EQ(rows[2][11], "0d 1h 0m");
    EXPECT_EQ(rows[4][11], "__d __h __m");
    // No arrival at the first point, no departure from the last; the last leg is empty.
    EXPECT_EQ(rows[1][12], kNoTime);
    EXPECT_EQ(rows[2][12], timeText(route.etd + 36000));
    EXPECT_EQ(rows[1][13], timeText(route.etd + 600));
    EXPECT_EQ(rows[4][13], kNoTime);
    EXPECT_EQ(rows[4][8], "0.00");
    EXPECT_EQ(rows[4][9], "0.0");
    // distanceTo answers in metres, and dividing by 1852 gives nautical miles. The expected text
    // is computed and not written out, so it follows the library's own measure of the earth.
    const double legNm = route.waypoints[0].position.distanceTo(route.waypoints[1].position) / 1852.0;
    EXPECT_EQ(rows[1][8], QString::number(legNm, 'f', 2));

    const auto events = tableRows(html, "Events");
    // The header and three marks. A waypoint with two marks takes two rows and its name is
    // repeated in both.
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0], (QStringList{"&nbsp;", "Latitude", "Longitude", "Description", "Warning distance(NM)",
                                      "Warning time"}));
    EXPECT_EQ(events[1], (QStringList{"Kiel", velmora::ecs::ecsUtils::latToStr(54.40),
                                      velmora::ecs::ecsUtils::lonToStr(10.20), "Call pilot", "1.50", "10"}));
    EXPECT_EQ(events[2][0], "Kiel");
    EXPECT_EQ(events[3][0], "Great Belt");
    EXPECT_EQ(events[3][3], "Report VTS");
}

TEST_F(RoutePrintModelTest, AScheduleShorterThanTheRouteGivesDashes)
{
    RoutePrintModel model;
    const Route route = kielOslo();
    // The schedule has a single entry for four waypoints. Points beyond its end must print as
    // having no time, both for arrival and departure, rather than be read past the end of the
    // vector.
    const auto rows = tableRows(routeDocument(model, route, {{route.etd, route.etd}}), "Route waypoints");
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[2][12], kNoTime);
    EXPECT_EQ(rows[2][13], kNoTime);
}

TEST_F(RoutePrintModelTest, OnlyNamedWaypointsAndExcludedColumns)
{
    RoutePrintModel model;
    Route unnamed = kielOslo();
    for (Waypoint& w : unnamed.waypoints) {
        w.name.clear();
    }
    model.setIsOnlyNamed(true);
    QString html = routeDocument(model, unnamed, {});
    // With no named waypoint left only the header remains. The event table shrinks with it, since
    // marks belong to a waypoint that is not printed.
    EXPECT_EQ(tableRows(html, "Route waypoints").size(), 1u);
    EXPECT_EQ(tableRows(html, "Events").size(), 1u);

    // Named only: the third point is left out, its neighbours keep their numbers and times.
    const Route route = kielOslo();
    html = routeDocument(model, route, scheduleOf(route));
    auto rows = tableRows(html, "Route waypoints");
    // The header, Kiel, Great Belt and Oslo. Oslo is now the third row but is still treated as the
    // last point, hence no departure.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3][0], "Oslo");
    EXPECT_EQ(rows[3][13], kNoTime);

    model.setIsOnlyNamed(false);
    model.setColumnInclude(0, false);
    // Column 12 is the arrival. Without it and the name column, 12 of 14 columns remain and the
    // departure moves from cell 13 to cell 11.
    model.setColumnInclude(12, false);
    rows = tableRows(routeDocument(model, route, scheduleOf(route)), "Route waypoints");
    ASSERT_EQ(rows[0].size(), 12);
    EXPECT_EQ(rows[0][0], "Latitude");
    EXPECT_EQ(rows[0][11], "ETD");
    EXPECT_EQ(rows[1][0], velmora::ecs::ecsUtils::latToStr(54.33));

    for (int column = 0; column < RoutePrintModel::kColumns; ++column) {
        model.setColumnInclude(column, false);
    }
    html = routeDocument(model, route, scheduleOf(route));
    // With all columns off the waypoint table has no row tags at all, not a row of nothing for
    // each waypoint. The caption stays.
    EXPECT_TRUE(html.contains(">Route waypoints</p>" + QString(
        "<table border=\"1\" style=\" border-color:#000000; border-style:solid; margin:0px; border-collapse:collapse;\" "
        "cellspacing=\"0\" cellpadding=\"0\"></table>")));
    const auto events = tableRows(html, "Events");
    ASSERT_EQ(events.size(), 4u);
    for (size_t i = 1; i < events.size(); ++i) {
        // The marks are still listed, but their first cell, which names the waypoint, is blank
        // when the columns are switched off.
        EXPECT_EQ(events[i][0], "") << i;
    }
}

TEST_F(RoutePrintModelTest, ColumnIncludeIsBoundedAndCleanupRestoresTheChoices)
{
    RoutePrintModel model;
    // Valid columns run from 0 to 13. Reading outside that range answers false and writing outside
    // it changes nothing, as the loop below confirms.
    EXPECT_FALSE(model.getColumnInclude(14));
    EXPECT_FALSE(model.getColumnInclude(-1));
    model.setColumnInclude(-1, false);
    model.setColumnInclude(14, false);
    for (int column = 0; column < RoutePrintModel::kColumns; ++column) {
        EXPECT_TRUE(model.getColumnInclude(column)) << column;
    }
    // Moves the model's choices away from their defaults and publishes a landscape document, so
    // that the checks after cleanup have something to detect.
    model.setColumnInclude(3, false);
    model.setIsOnlyNamed(true);
    model.setPrevMode(0);
    model.setMediaIndex(2);
    routeDocument(model, kielOslo(), {});
    model.onPrinterChanged(1);

    QSignalSpy changed(&model, &RoutePrintModel::documentChanged);
    model.cleanup();
    // Counted without turning the event loop: cleanup publishes the empty document directly, and
    // once.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.getColumnInclude(3));
    EXPECT_FALSE(model.getIsOnlyNamed());
    EXPECT_FALSE(model.getIsRoutePrint());
    EXPECT_EQ(model.getPrevMode(), -1);
    EXPECT_EQ(model.getMediaIndex(), -1);
    EXPECT_EQ(model.getOrientation(), 0);
    EXPECT_EQ(model.getFileBaseName(), "");
    EXPECT_EQ(model.getDocument(), HTMLFormatter(HTMLFormatter::Styled).document());
}

TEST_F(RoutePrintModelTest, DetailsWithoutTimesAndInKilometres)
{
    Route route;
    route.name = L"One mile";
    route.waypoints = {waypoint(0.0, 0.0, L"A"), waypoint(0.0, 0.0, L"B")};
    // 1852 m along the meridian from the equator, on the sphere QGeoCoordinate measures on.
    route.waypoints[1].position = route.waypoints[0].position.atDistanceAndAzimuth(1852.0, 0.0);
    RoutePrintUnits units = RoutePrintUnits::current();
    // The units are captured beforehand and passed in. Zero times give N/D for the modification
    // and dashes for the departure, and a leg of 1852 m reads 1.000.
    EXPECT_EQ(gui::routeInfo(route, units), (QStringList{"One mile", "", "N/D", "0", kNoTime, "1.000"}));
    ecs()->setSetting(ES::UNITS_DISTANCE, 1, false);
    // Without units as an argument the current setting is used, so the same leg now reads 1.852.
    EXPECT_EQ(gui::routeInfo(route).at(5), "1.852");
    EXPECT_EQ(gui::routeColumns().at(5), "Length(km)");
    route.waypoints.pop_back();
    // One waypoint makes no leg, so the length is zero rather than an error.
    EXPECT_EQ(gui::routeInfo(route).at(5), "0.000");
    // Units built by default, not taken from the settings, give no column headings.
    EXPECT_TRUE(gui::routeColumns(RoutePrintUnits{}).isEmpty());
}

TEST_F(RoutePrintModelTest, UnitsFollowTheSettings)
{
    ecs()->setSetting(ES::UNITS_DISTANCE, 1, false);
    ecs()->setSetting(ES::UNITS_SMALL_DISTANCE, 1, false);
    ecs()->setSetting(ES::UNITS_VESSEL_SPEED, 0, false);
    RoutePrintModel model;
    Route route = kielOslo();
    route.waypoints[0].turnRadius = 0.5;
    route.waypoints[0].plannedSpeed = 10.0;
    const auto rows = tableRows(routeDocument(model, route, {}), "Route waypoints");
    EXPECT_EQ(rows[0][3], "Turn radius(m)");
    EXPECT_EQ(rows[0][4], "XTD PORT(m)");
    EXPECT_EQ(rows[0][6], "Speed(km/h)");
    EXPECT_EQ(rows[0][8], "Leg distance(km)");
    // The route keeps the radius in nautical miles and the speed in knots: 0.5 x 1852 is 926 m,
    // and 10 x 1.852 is 18.52 km/h.
    EXPECT_EQ(rows[1][3], "926.0");
    EXPECT_EQ(rows[1][6], "18.52");
}

TEST_F(RoutePrintModelTest, ForeignTextsShowAsText)
{
    RoutePrintModel model;
    Route route = kielOslo();
    route.name = L"<img src=x onerror=alert(1)>";
    route.author = L"A & B";
    route.waypoints[0].name = L"<script>alert(1)</script>";
    // Left unescaped, this text would close the cell and the table, and whatever follows would end
    // up outside of it.
    route.waypoints[0].eventMarks[0].description = L"</td></tr></table><h1>";
    const QString html = routeDocument(model, route, {});
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<img"));
    EXPECT_FALSE(html.contains("<h1>"));
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("A &amp; B"));
    EXPECT_EQ(tableRows(html, "Events")[1][3], "&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h1&gt;");
    // The file name keeps the route's own name.
    EXPECT_EQ(model.getFileBaseName(), "<img_src=x_onerror=alert(1)>_3_");
}

TEST_F(RoutePrintModelTest, OnlyTheLatestOfQuickRequestsIsPublished)
{
    RoutePrintModel model;
    QSignalSpy changed(&model, &RoutePrintModel::documentChanged);
    Route first = kielOslo();
    first.name = L"First";
    Route second = kielOslo();
    second.name = L"Second";
    for (int i = 0; i < 5; ++i) {
        model.prepareRouteDocument(first, {});
        model.prepareRouteListToPrint();
    }
    model.prepareRouteDocument(second, {});
    // Eleven requests have been made without the event loop running in between. Waiting for the
    // pool leaves their results queued for this thread, so the model has to pick the newest by
    // itself.
    QThreadPool::globalInstance()->waitForDone();
    // Every task has posted its result by now: one turn of the event loop delivers them all.
    QCoreApplication::processEvents();
    // Exactly one signal: results of overtaken requests are dropped silently instead of showing
    // for a moment.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.getDocument().contains(">Second</p>"));
    EXPECT_FALSE(model.getDocument().contains("First"));
    EXPECT_EQ(model.getFileBaseName(), "Second_3_");

    // The route list after the route: the list wins, and keeps the route's orientation.
    changed.clear();
    model.prepareRouteDocument(first, {});
    model.prepareRouteListToPrint();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(model.getDocument().contains(">ROUTE LIST</p>"));
    EXPECT_EQ(model.getFileBaseName(), "Route_list_");
    EXPECT_EQ(model.getOrientation(), 1);
}

TEST_F(RoutePrintModelTest, RouteListDocumentListsTheStoredRoutesEscaped)
{
    RoutePrintModel model;
    // The routes come from the application's store, filled from the seeded database, and not from
    // an argument.
    const QString html = documentOf(model, [&] { model.prepareRouteListToPrint(); });
    const auto rows = tableRows(html, "");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].last(), "Length(NM)");
    EXPECT_EQ(rows[1][0], "Kiel Oslo");
    EXPECT_EQ(rows[2][0], "Short &lt;b&gt;hop&lt;/b&gt;");
    EXPECT_EQ(rows[2][2], "N/D");
    EXPECT_FALSE(model.getIsRoutePrint());
    EXPECT_EQ(model.getOrientation(), 0);
}

// The stored routes are copied when the list is asked for: a route the GUI thread changes in
// place before the pool gets to the job (its departure set from the table) prints as it was.
TEST_F(RoutePrintModelTest, RouteListIsCopiedWhenItIsAskedFor)
{
    const std::shared_ptr<Route> stored = App::GetInstance()->GetRoutes()->getRoutes().front();
    ASSERT_NE(stored, nullptr);
    const int64_t etd = stored->etd;
    RoutePrintModel model;
    QSignalSpy changed(&model, &RoutePrintModel::documentChanged);

    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // Leaves the pool a single thread, which the task below then occupies, so that the print job
    // has to queue behind it.
    pool->setMaxThreadCount(1);
    // The pool's task has to be copyable, which a plain future is not; a shared future can be
    // captured by value.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocking;
    pool->start([released, &blocking] {
        blocking.set_value();
        released.wait();
    });
    // Waits until the blocking task is really running. Only then is it certain that the print job
    // cannot start before the release.
    blocking.get_future().wait();
    model.prepareRouteListToPrint();
    // Changed in place by a day while the job is still queued. A job that read the store when it
    // ran would print this value.
    stored->etd = etd + 86400;
    release.set_value();
    const bool published = ecs_test::waitUntil([&] { return changed.count() > 0; });
    // The pool and the stored route are shared with other tests, so both are restored before the
    // assertion, which would leave the function at once on failure.
    pool->setMaxThreadCount(threads);
    stored->etd = etd;
    ASSERT_TRUE(published);

    const auto rows = tableRows(model.getDocument(), "");
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1][0], QString::fromStdWString(stored->name).toHtmlEscaped());
    // The row must show the departure from before the change; a route stored without one prints
    // dashes.
    EXPECT_EQ(rows[1][4], etd == 0 ? kNoTime : timeText(etd));
}

TEST_F(RoutePrintModelTest, TheEditorsRouteIsPrintedWhileItIsEdited)
{
    gui::RoutesEditModel* editor = App::GetInstance()->GetGui()->m_routesEditModel;
    ASSERT_NE(editor, nullptr);
    RoutePrintModel model;
    QSignalSpy info(&model, &RoutePrintModel::showInfo);
    QSignalSpy changed(&model, &RoutePrintModel::documentChanged);
    // Outside editing there is nothing to print.
    model.prepareRouteToPrint();
    EXPECT_EQ(lastInfo(info), "Data model not available");
    EXPECT_TRUE(logged("editable route is nullptr"));
    EXPECT_EQ(changed.count(), 0);

    // The editor gets its own copy of the route and goes into editing. The print model is not told
    // about it but finds the route through the application.
    editor->setEditRoute(std::make_shared<Route>(kielOslo()));
    ASSERT_TRUE(editor->isEditing());
    model.prepareRouteToPrint();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return changed.count() > 0; }));
    const QString document = model.getDocument();
    EXPECT_TRUE(document.contains("ROUTE INFORMATION"));
    EXPECT_TRUE(document.contains("Kiel Oslo"));
    EXPECT_TRUE(document.contains("Great Belt"));
    // The editor belongs to the shared application, so editing is ended here to keep later tests
    // from finding a route in it.
    editor->btnCancelEditRouteClicked();
    EXPECT_FALSE(editor->isEditing());
}

TEST_F(RoutePrintModelTest, PdfRefusedWithoutAChosenMedium)
{
    RoutePrintModel model;
    QSignalSpy info(&model, &RoutePrintModel::showInfo);
    // No medium has been chosen yet. The refusal comes within the call, so the message can be read
    // without waiting and no job is left running.
    model.onPrintClicked();
    EXPECT_EQ(lastInfo(info), "Print failure: incorrect media index");
    EXPECT_TRUE(logged("bad index"));
    model.setMediaIndex(1000);
    model.onPrintClicked();
    EXPECT_EQ(lastInfo(info), "Print failure: incorrect media index");
    EXPECT_FALSE(model.getIsPrinting());
}

TEST_F(RoutePrintModelTest, APrinterIndexPastTheListIsRefused)
{
    RoutePrintModel model;
    model.initialize();
    QSignalSpy info(&model, &RoutePrintModel::showInfo);
    // The size of the list is the first index past its end. The choice itself is accepted without
    // a message; the refusal comes on printing.
    model.onPrinterChanged(model.getPrinterList().size());
    model.onPrintClicked();
    EXPECT_EQ(lastInfo(info), "Print failure: printer not available");
    EXPECT_TRUE(logged("bad printer index"));
    model.onPrinterChanged(-3);
    model.onPrintClicked();
    EXPECT_EQ(lastInfo(info), "Print failure: printer not available");
    EXPECT_FALSE(model.getIsPrinting());
}

// The media tests run under tests/support/with-test-media.sh.
class RoutePrintMediaTest : public RoutePrintModelTest {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("ECS_TEST_MEDIA")) {
            // Skipping in SetUp returns from it and keeps the test body from running, so no test
            // here has to check for the media itself.
            GTEST_SKIP() << "needs the test media";
        }
        RoutePrintModelTest::SetUp();
        // The media of the route list's query, as the print page asks for it.
        App::GetInstance()->GetGui()->m_routesListModel->btnScanMedia();
        media = App::GetInstance()->GetGui()->m_routesListModel->mediaDirs();
        stick = media.indexOf(QRegularExpression(".*/stick$"));
        // A fatal failure in SetUp also keeps the body from running, so the tests may index the
        // list with stick unchecked.
        ASSERT_GE(stick, 0) << media.join(",").toStdString();
    }
    // Prints and waits for the end of the job; answers its message.
    static QString printed(RoutePrintModel& model)
    {
        // Attached before the click, so the message is caught even when the job ends quickly. The
        // model must report printing right after the click and stop doing so within the longer
        // wait limit given here.
        QSignalSpy info(&model, &RoutePrintModel::showInfo);
        model.onPrintClicked();
        EXPECT_TRUE(model.getIsPrinting());
        EXPECT_TRUE(ecs_test::waitUntil([&] { return !model.getIsPrinting(); }, 30000));
        return lastInfo(info);
    }
    // In the order of the route list's last query; setMediaIndex takes positions in this same
    // list, so the two must not drift apart.
    QStringList media;
    int stick = -1;
};

TEST_F(RoutePrintMediaTest, RouteDocumentSavedAsLandscapePdfNamedByRouteAndTime)
{
    // A clock that stands still makes the file name predictable: the base name Kiel_Oslo_3_ is
    // followed by 10.12.26_14-05-09.
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9)));
    RoutePrintModel model(nullptr, &clock);
    const Route route = kielOslo();
    const QString html = routeDocument(model, route, scheduleOf(route));
    if (!qEnvironmentVariableIsEmpty("ECS_SCREENSHOT_DIR")) {
        QFile out(qEnvironmentVariable("ECS_SCREENSHOT_DIR") + "/route-document.html");
        if (out.open(QIODevice::WriteOnly)) {
            out.write(html.toUtf8());
        }
    }
    model.setMediaIndex(stick);
    EXPECT_EQ(printed(model), "Document sent to media");
    const QString file = media[stick] + "/Kiel_Oslo_3_10.12.26_14-05-09";
    ASSERT_TRUE(QFileInfo::exists(file));
    // Nothing beside it: the part file became the document.
    EXPECT_EQ(QDir(media[stick]).entryList(QDir::Files | QDir::Hidden), QStringList{"Kiel_Oslo_3_10.12.26_14-05-09"});
    keep(file, "route-document.pdf");
    const QString info = toolOutput("pdfinfo", {file});
    // A4 on its side: the route document asks for landscape, the route list below for portrait.
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)"))) << info.toStdString();
    const QString text = toolOutput("pdftotext", {"-layout", file, "-"});
    for (const char* expected : {"ROUTE INFORMATION", "Description", "Route waypoints", "Events", "Kiel", "Great Belt",
                                 "WP 3", "Oslo", "__d __h __m", "Call pilot"}) {
        EXPECT_TRUE(text.contains(expected)) << expected;
    }
    EXPECT_TRUE(text.contains(timeText(route.etd + 36000))) << text.toStdString();
    // The tables are drawn, across the width of the paper (the wide waypoint table is shrunk
    // to it rather than wrapped inside its words or cut at the edge).
    const Ink ink = inkOfFirstPage(file);
    // At 50 dpi 842 points make 584.7 pixels and 595 points make 413.2, both rounded up.
    EXPECT_EQ(ink.page, QSize(585, 414));
    EXPECT_GT(ink.share, 0.02);
    // The dark pixels must span more than 526 of the 585 pixels and start left of pixel 29, which
    // a table left narrow or pushed aside would miss.
    EXPECT_GT(ink.box.width(), ink.page.width() * 9 / 10);
    EXPECT_LT(ink.box.left(), ink.page.width() / 20);

    // The same second again: a name of its own, the first file untouched.
    const QByteArray firstBytes = ecs_test::SettingsTestEnvironment::readPath(file);
    // The clock has not moved, so the same name comes up again; the second document gets _2 at its
    // end instead of replacing the first.
    EXPECT_EQ(printed(model), "Document sent to media");
    EXPECT_TRUE(QFileInfo::exists(file + "_2"));
    EXPECT_EQ(ecs_test::SettingsTestEnvironment::readPath(file), firstBytes);
    QFile::remove(file);
    QFile::remove(file + "_2");
}

// A stick listed by the media query and pulled out before printing: the document is refused, and
// nothing lands in the stick's bare mount directory.
TEST_F(RoutePrintMediaTest, PdfOntoAStickPulledOutSinceTheQueryIsRefused)
{
    // Hides the fixture's index of the same name; in this test stick is the device, and the
    // medium's place in the list is index.
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    auto* routes = App::GetInstance()->GetGui()->m_routesListModel;
    // The query has to run while the stick is mounted and the pull has to come after it, so that
    // the list still names a medium that is gone.
    routes->btnScanMedia();
    const int index = routes->mediaDirs().indexOf(stick.path());
    ASSERT_GE(index, 0);
    ASSERT_TRUE(stick.pull());
    RoutePrintModel model;
    const Route route = kielOslo();
    routeDocument(model, route, scheduleOf(route));
    model.setMediaIndex(index);
    QSignalSpy info(&model, &RoutePrintModel::showInfo);
    model.onPrintClicked();
    EXPECT_EQ(lastInfo(info), "Print failure: cannot write on the medium");
    EXPECT_FALSE(model.getIsPrinting());
    EXPECT_EQ(stick.leftBehind(), QStringList());
    // Queries again so that the shared list no longer offers the stick that was pulled out.
    routes->btnScanMedia();
}

TEST_F(RoutePrintMediaTest, RouteListSavedAsPortraitPdf)
{
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9)));
    RoutePrintModel model(nullptr, &clock);
    documentOf(model, [&] { model.prepareRouteListToPrint(); });
    model.setMediaIndex(stick);
    EXPECT_EQ(printed(model), "Document sent to media");
    const QString file = media[stick] + "/Route_list_10.12.26_14-05-09";
    ASSERT_TRUE(QFileInfo::exists(file));
    keep(file, "route-list.pdf");
    const QString info = toolOutput("pdfinfo", {file});
    EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595 x 842 pts \\(A4\\)"))) << info.toStdString();
    const QString text = toolOutput("pdftotext", {"-layout", file, "-"});
    EXPECT_TRUE(text.contains("ROUTE LIST"));
    // The name was escaped in the HTML, so the page shows its tags as plain characters instead of
    // setting the word in bold.
    EXPECT_TRUE(text.contains("Short <b>hop</b>"));
    QFile::remove(file);
}

TEST_F(RoutePrintMediaTest, AHostileRouteNameStaysOnTheMedium)
{
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9)));
    RoutePrintModel model(nullptr, &clock);
    Route route = kielOslo();
    route.name = L"../../etc/x";
    routeDocument(model, route, {});
    model.setMediaIndex(stick);
    EXPECT_EQ(printed(model), "Document sent to media");
    // Slashes become underscores and so does the leading dot: ../../etc/x turns into _._.._etc_x,
    // a single file name with no directory part left in it.
    EXPECT_TRUE(QFileInfo::exists(media[stick] + "/_._.._etc_x_3_10.12.26_14-05-09"));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(media[stick]).path() + "/etc"));
    QFile::remove(media[stick] + "/_._.._etc_x_3_10.12.26_14-05-09");
}

TEST_F(RoutePrintMediaTest, AFullMediumLeavesNoFileAndSaysSo)
{
    const int tiny = media.indexOf(QRegularExpression(".*/tiny$"));
    ASSERT_GE(tiny, 0);
    // A document far larger than the 64 KiB medium.
    Route route = kielOslo();
    for (int i = 0; i < 600; ++i) {
        route.waypoints.push_back(waypoint(60.0 + i * 0.001, 11.0, L"Point " + std::to_wstring(i)));
    }
    ecs_test::ManualTimeSource clock(QDateTime(QDate(2026, 12, 10), QTime(14, 5, 9)));
    RoutePrintModel model(nullptr, &clock);
    routeDocument(model, route, {});
    model.setMediaIndex(tiny);
    // The click itself is accepted and the failure shows up while the job runs, which is why the
    // message is read after the wait.
    EXPECT_EQ(printed(model), "Print failure: document not written");
    // Whatever had been written before the space ran out is removed again, hidden part files
    // included.
    EXPECT_TRUE(QDir(media[tiny]).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
