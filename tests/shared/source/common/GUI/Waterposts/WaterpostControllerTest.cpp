#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QPainter>
#include <QTest>

#include <cmath>
#include <memory>
#include <vector>

#include "GUI/Charts/ChartAxis.h"
#include "GUI/Charts/ChartDrawer.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "WaterpostsFixture.h"

using ecs_test::WaterpostsConsole;
using ecs_test::waitUntil;
using platform::WaterLevelStandIn;
using velmora::ecs::gui::WaterpostController;
using velmora::ecs::gui::WaterpostsModel;

namespace {

// Gives local time in December 2026, because the hour labels and the midnight axis are checked as
// local times too.
int64_t localSeconds(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toSecsSinceEpoch();
}

// Readings every `step` seconds from `start`, with the levels given, as the model hands them on.
std::vector<WaterMark> readings(int64_t start, int64_t step, const std::vector<double>& levels)
{
    std::vector<WaterMark> marks;
    for (size_t i = 0; i < levels.size(); ++i) {
        marks.push_back({start + static_cast<int64_t>(i) * step, levels[i]});
    }
    return marks;
}

// The water-level panel (the post list beside the level chart) laid over the main window, as a
// page of the window that a system showing it would place there.
class WaterpostControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The collector is installed before the console exists and removed after it is gone, so it
        // covers the console's whole life.
        ecs_test::QmlWarnings::install();
        console = new WaterpostsConsole;
    }
    static void TearDownTestSuite()
    {
        delete console;
        console = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        // True only if the models were made while the console started. A fatal failure in SetUp
        // keeps the test body from running against missing models.
        ASSERT_TRUE(console->created);
        ASSERT_TRUE(console->reset());
        ASSERT_TRUE(showPanel());
        // Readings of an earlier case ending at the same time would be kept.
        model()->setMarks({});
        // Drops whatever was collected during reset and page loading, so that TearDown judges the
        // test itself.
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        EXPECT_TRUE(ecs_test::QmlWarnings::take().isEmpty()) << ecs_test::QmlWarnings::take().join("\n").toStdString();
        // The chart is a child of the page and is destroyed with it, so the chart pointer must not
        // be used after this.
        delete panel;
        panel = nullptr;
    }

    static QQuickWindow* window() { return WaterpostsConsole::gui()->getQuickWindow(0); }
    static WaterpostsModel* model() { return WaterpostsConsole::model(); }
    static WaterpostController* controller() { return WaterpostsConsole::controller(); }

    // Loads the panel and looks up its chart by object name. The result is false when the chart is
    // missing or of another type, which ends SetUp.
    bool showPanel()
    {
        panel = showPage("qrc:/common/qml/Waterposts/WaterpostsWidget.qml");
        chart = qobject_cast<ChartDrawer*>(ecs_test::findQuickItem(panel, "waterpostChart"));
        return chart != nullptr;
    }
    // Creates a page, puts it over the main window and waits for its layout. Null means there is
    // no window or the page did not load; in the second case a failure carrying the QML errors is
    // recorded. The caller deletes the page: the panel goes in TearDown, the connection page
    // through a unique_ptr.
    static QQuickItem* showPage(const char* url)
    {
        QQuickWindow* main = window();
        if (main == nullptr) {
            return nullptr;
        }
        QQmlComponent component(velmora::ecs::App::GetInstance()->getEngine(), QUrl(url));
        // In the window's own context, where its pages find the style.
        QObject* object = component.create(qmlContext(main));
        // The cast gives null both when nothing was created and when the root is not an item.
        // Deleting the object covers both, since deleting null does nothing.
        auto* page = qobject_cast<QQuickItem*>(object);
        if (page == nullptr) {
            ADD_FAILURE() << component.errorString().toStdString();
            delete object;
            return nullptr;
        }
        // The two parents do different jobs: the QObject parent governs lifetime, the parent item
        // puts the page into the scene. Without the second it would be neither drawn nor
        // clickable.
        page->setParent(main->contentItem());
        page->setParentItem(main->contentItem());
        // Raised above its siblings so that mouse events at its position reach the page and not
        // the window's own content.
        page->setZ(1000);
        page->setSize(QSizeF(1000, 420));
        ecs_test::settleItem(page);
        return page;
    }
    // A fatal assertion in a helper leaves only the helper, so the calling test runs on after a
    // failed click.
    static void click(QQuickItem* item)
    {
        ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [item] { return item; })) << item->objectName().toStdString();
    }
    QString text(const char* name) const
    {
        QQuickItem* item = ecs_test::findQuickItem(panel, name);
        // The marker keeps a missing item apart from one whose text is empty.
        return item != nullptr ? item->property("text").toString() : QString("<missing>");
    }
    // The chart painted alone into an image of its size.
    QImage paintChart() const
    {
        QImage image(static_cast<int>(chart->width()), static_cast<int>(chart->height()), QImage::Format_ARGB32);
        // The ground is filled first because a new QImage holds undefined pixels, and the pixel
        // tests below rely on white.
        image.fill(Qt::white);
        QPainter painter(&image);
        chart->paint(&painter);
        painter.end();
        return image;
    }

    static inline WaterpostsConsole* console = nullptr;
    QQuickItem* panel = nullptr;
    ChartDrawer* chart = nullptr;
};

TEST_F(WaterpostControllerTest, WithoutReadingsTheChartShowsTheLastDayHourByHourAndNoValues)
{
    EXPECT_EQ(controller()->getView(), chart);
    model()->setMarks({});
    // The console's clock is moved by hand, so it stands still between the rebuild and the checks.
    const int64_t now = console->time.now().toSecsSinceEpoch();
    EXPECT_EQ(chart->maxX(), static_cast<double>(now));
    EXPECT_EQ(chart->maxX() - chart->minX(), 86400.0);
    // The first full hour after the start of the window. For 1797000000 the window starts at
    // 1796913600, integer division goes back to 1796911200, and adding 3600 gives 1796914800, 1200
    // s into the window. The 24th label then lies 84000 s in, still inside the 86400.
    const int64_t firstHour = ((now - 86400) / 3600) * 3600 + 3600;
    EXPECT_EQ(chart->originX(), static_cast<double>(firstHour));
    EXPECT_EQ(chart->stepX(), 3600.0);
    ASSERT_EQ(chart->labelsX().size(), 24);
    EXPECT_EQ(chart->labelsX().first(), QDateTime::fromSecsSinceEpoch(firstHour).toString("HH:mm"));
    EXPECT_EQ(chart->labelsX().last(), QDateTime::fromSecsSinceEpoch(firstHour + 23 * 3600).toString("HH:mm"));
    EXPECT_EQ(chart->stepY(), 0.0);
    EXPECT_EQ(chart->minY(), -2.2);
    EXPECT_EQ(chart->maxY(), 12.0);
    // The series stays in the list without points, so front() can be read even when there are no
    // readings.
    ASSERT_EQ(chart->pointLists().size(), 1U);
    EXPECT_TRUE(chart->pointLists().front().empty());
    EXPECT_EQ(controller()->dataUpdate(), "N/D");
    EXPECT_EQ(controller()->rulerMoved(100), "N/D");
    EXPECT_TRUE(waitUntil([this] { return text("waterpostCurrentValue") == "Current value: N/D"; }));
}

TEST_F(WaterpostControllerTest, BeforeItsFirstRebuildTheCurrentValueReadsZero)
{
    // A second controller on the same model. It has not yet been told of a change, so its current
    // value is still the initial "0.0", while the ruler already finds no reading.
    WaterpostController fresh(model());
    EXPECT_EQ(fresh.dataUpdate(), "0.0");
    EXPECT_EQ(fresh.rulerMoved(10), "N/D");
    // The marks were empty already, yet setting them again notifies the controller and brings it
    // to "N/D".
    model()->setMarks({});
    EXPECT_EQ(fresh.dataUpdate(), "N/D");
}

TEST_F(WaterpostControllerTest, LevelsAllBelowZeroTopTheScaleWithTheHighestOfThem)
{
    // The range from -3.0 to -1.5 is 1.5, split into five intervals of 0.3, hence six labels. The
    // base lies at -3.0 - 0.15 = -3.15, so -3.0 is plotted at 0.15 and -1.5 at 1.65.
    model()->setMarks(readings(localSeconds(10, 8), 600, {-3.0, -2.4, -1.5, -2.0}));
    ASSERT_EQ(chart->labelsY().size(), 6);
    EXPECT_EQ(chart->labelsY(), QStringList({"-3.0", "-2.7", "-2.4", "-2.1", "-1.8", "-1.5"}));
    // Plotted above the base a tenth of the range below the lowest: 0.15 … 1.65.
    const ChartSeries& series = chart->pointLists().front();
    ASSERT_EQ(series.size(), 4U);
    EXPECT_NEAR(series[0].y(), 0.15, 1e-12);
    EXPECT_NEAR(series[2].y(), 1.65, 1e-12);
    EXPECT_EQ(series[0].lineColor(), chart->chartFillColor());
    EXPECT_NEAR(chart->stepY(), 0.3, 1e-12);
    EXPECT_NEAR(chart->originY(), 0.15, 1e-12);
    EXPECT_FALSE(chart->normalStartY());
    // The text shows the last reading as it was given, not its height above the base.
    EXPECT_EQ(controller()->dataUpdate(), "-2.0");
}

// One level throughout, and a single reading: the intervals are empty, the series is not
// drawn, and the axes lie on the chart's edges instead of at a position divided by zero.
TEST_F(WaterpostControllerTest, AZeroRangeOrASingleReadingDrawsTheAxesOnTheEdges)
{
    struct Case {
        const char* name;
        std::vector<WaterMark> marks;
        int labelsX;
    };
    // Seven readings 600 s apart run from 08:00 to 09:00 and reach one full hour, hence one label.
    // A single reading spans no time and gets none.
    const Case cases[] = {
        {"one level", readings(localSeconds(10, 8), 600, {1.2, 1.2, 1.2, 1.2, 1.2, 1.2, 1.2}), 1},
        {"one reading", readings(localSeconds(10, 8), 600, {0.7}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the model between the cases, so the second one is not compared with the first
        // one's readings.
        model()->setMarks({});
        model()->setMarks(c.marks);
        EXPECT_EQ(chart->minY(), 0.0);
        EXPECT_EQ(chart->maxY(), 0.0);
        EXPECT_EQ(chart->stepY(), 0.0);
        EXPECT_EQ(chart->labelsX().size(), c.labelsX);
        const QImage image = paintChart();
        const int w = image.width();
        const int h = image.height();
        const QColor axis = chart->axisX()->color();
        // The horizontal axis along the bottom row, the vertical one at the right edge.
        int bottom = 0;
        for (int x = 0; x < w; ++x) {
            bottom += image.pixelColor(x, h - 1) == axis ? 1 : 0;
        }
        // Leaves room for two pixels of the row in another colour, such as where the vertical axis
        // meets it.
        EXPECT_GE(bottom, w - 2);
        // No series: nothing of the fill colour anywhere.
        int filled = 0;
        // Used in the failure message only; the pixels are judged by their shade.
        const QColor fill = chart->chartFillColor();
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Counts a pixel that is neither ground nor axis and whose blue exceeds its red by
                // more than 40. Blended shades of the fill are caught as well, which an exact
                // comparison would miss.
                filled += pixel != Qt::white && pixel != axis && pixel != chart->axisY()->color() &&
                                  pixel.blue() > pixel.red() + 40
                              ? 1
                              : 0;
            }
        }
        EXPECT_EQ(filled, 0) << "fill " << fill.name().toStdString();
        // The current value does not depend on a drawable range, so it is still the last level:
        // 1.2, then 0.7.
        EXPECT_EQ(controller()->dataUpdate(), QString::number(c.marks.back().level, 'f', 1));
    }
}

TEST_F(WaterpostControllerTest, ReadingsAcrossMidnightsPutTheVerticalAxisAtTheLastMidnight)
{
    // 22:00 on the 9th to 04:00 on the 11th, hourly: the midnights of the 10th and the 11th.
    std::vector<double> levels(31, 1.0);
    // One differing level gives the series a range; with equal levels the scale would collapse as
    // in the test before.
    levels[3] = 2.0;
    model()->setMarks(readings(localSeconds(9, 22), 3600, levels));
    EXPECT_EQ(chart->verticalAxisX(), static_cast<double>(localSeconds(11, 0)));
    EXPECT_EQ(chart->horizontalAxisY(), 0.0);
    // The hour on which the readings start gets no label, but the one on which they end does:
    // 23:00 on the 9th to 04:00 on the 11th makes 30.
    EXPECT_EQ(chart->labelsX().first(), "23:00");
    EXPECT_EQ(chart->labelsX().size(), 30);

    // Without a midnight the position stays 0.
    model()->setMarks(readings(localSeconds(10, 8), 600, {1.0, 1.5, 2.0}));
    EXPECT_EQ(chart->verticalAxisX(), 0.0);
}

TEST_F(WaterpostControllerTest, TheRulerTakesTheNearerReadingAndTheLaterOnATie)
{
    // The three readings span 1200 s over the full width, so a quarter of it is 300 s, exactly
    // halfway between the first two.
    model()->setMarks(readings(localSeconds(10, 8), 600, {1.0, 2.0, 3.0}));
    const double w = chart->width();
    // With no width the positions below would all be the same point and tell nothing apart.
    ASSERT_GT(w, 0.0);
    EXPECT_EQ(controller()->rulerMoved(0.0), "1.0");         // on the first reading
    EXPECT_EQ(controller()->rulerMoved(w * 0.125), "1.0");   // 150 s in: nearer the first
    EXPECT_EQ(controller()->rulerMoved(w * 0.25), "2.0");    // 300 s in: a tie, the later
    EXPECT_EQ(controller()->rulerMoved(w * 0.375), "2.0");   // 450 s in: nearer the second
    EXPECT_EQ(controller()->rulerMoved(w), "3.0");           // on the last reading
}

TEST_F(WaterpostControllerTest, ADestroyedChartIsSearchedForAgain)
{
    ASSERT_EQ(controller()->getView(), chart);
    // Destroys the chart while the controller still knows it. Asking for the view must then give
    // null, not the old address.
    delete panel;
    panel = nullptr;
    EXPECT_EQ(controller()->getView(), nullptr);
    // A rebuild with no chart in the window has to pass without one.
    model()->setMarks(readings(localSeconds(10, 8), 600, {1.0, 2.0}));
    ASSERT_TRUE(showPanel());
    EXPECT_EQ(controller()->getView(), chart);
    // These readings end at 09:20 instead of 08:10, so they are not taken for the ones already
    // held, and they have to land in the new chart.
    model()->setMarks(readings(localSeconds(10, 9), 600, {1.0, 2.0, 2.5}));
    EXPECT_EQ(chart->pointLists().front().size(), 3U);
}

// The panel over the water-level source's tide: the user picks a post, the chart shows its day,
// the ruler follows the pressed mouse. With ECS_SCREENSHOT_DIR set the picture stays there.
TEST_F(WaterpostControllerTest, ThePanelShowsThePostsTideAndTheRulerFollowsThePressedMouse)
{
    // Nothing is selected yet, so this is the title shown without a post.
    EXPECT_EQ(text("waterpostChartTitle"), "Gage house");
    ASSERT_TRUE(console->connect());
    // The posts arrive after the connection and their rows are laid out later still, so the row is
    // awaited before its position is used.
    QQuickItem* row = ecs_test::whenClickable([this] { return ecs_test::findQuickItem(panel, "waterpostRow0"); });
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, {}, row->mapToScene(QPointF(20, row->height() / 2)).toPoint());
    // The click only asks for the readings; they come back through the dispatcher, so their number
    // is awaited.
    ASSERT_TRUE(waitUntil([] { return model()->getMarks().size() == 144; }));
    EXPECT_EQ(text("waterpostChartTitle"), "Water-level measuring post graph Tarnvik pier");
    EXPECT_TRUE(text("waterpostPosition").startsWith("LAT: ")) << text("waterpostPosition").toStdString();
    EXPECT_TRUE(text("waterpostPosition").contains(" LON: ")) << text("waterpostPosition").toStdString();
    const WaterLevelStandIn::TidePost post = WaterLevelStandIn::fixturePosts().front();
    const auto tide = WaterLevelStandIn::tideReadings(post, WaterpostsConsole::kSourceNow);
    // The source sends absolute levels and the panel shows them relative to the post, so the
    // altitude is subtracted before rounding to one decimal.
    const QString current = QString::number(tide.back().level - post.post.altitude, 'f', 1);
    ASSERT_TRUE(waitUntil([&] { return text("waterpostCurrentValue") == "Current value: " + current; }))
        << text("waterpostCurrentValue").toStdString();
    EXPECT_EQ(text("waterpostSelectedValue"), "Selected value: N/D");

    // Pressed at the left edge's first pixel: the first reading's level.
    const QPointF press = chart->mapToScene(QPointF(1, chart->height() / 2));
    QTest::mousePress(window(), Qt::LeftButton, {}, press.toPoint());
    QQuickItem* ruler = ecs_test::findQuickItem(panel, "waterpostRuler");
    ASSERT_NE(ruler, nullptr);
    // The press is one pixel in rather than at zero, so a position above zero proves that the
    // ruler has moved.
    ASSERT_TRUE(waitUntil([&] { return ruler->x() > 0.0; }));
    EXPECT_NEAR(ruler->x(), 1.0, 1.0);
    EXPECT_EQ(text("waterpostSelectedValue"), "Selected value: " + QString::number(tide.front().level - post.post.altitude, 'f', 1));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, press.toPoint());

    ecs_test::saveScreenshot(window(), "waterpost_level_chart");
    // The tide's area is painted in the chart's fill colour.
    const QImage image = paintChart();
    int area = 0;
    // Taking every second pixel both ways looks at a quarter of the image, so the limit of a
    // fortieth of all pixels means a tenth of those sampled.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            area += image.pixelColor(x, y).blue() > image.pixelColor(x, y).red() + 40 ? 1 : 0;
        }
    }
    EXPECT_GT(area, image.width() * image.height() / 40);

    // A double click activates the second post, which the list marks.
    QQuickItem* second = ecs_test::findQuickItem(panel, "waterpostRow1");
    ASSERT_NE(second, nullptr);
    QTest::mouseDClick(window(), Qt::LeftButton, {}, second->mapToScene(QPointF(20, second->height() / 2)).toPoint());
    ASSERT_TRUE(waitUntil([] { return model()->activatedIndex() == 1; }));
    // The name is looked up anew on each poll, and a missing item counts as not ready rather than
    // as a failure.
    EXPECT_TRUE(waitUntil([second] {
        QQuickItem* name = ecs_test::findQuickItem(second, "waterpostName");
        return name != nullptr && name->property("text").toString() == QString::fromUtf8("• Kvernes light");
    }));
    // Its first click selected it too.
    EXPECT_EQ(model()->selectedPostName(), "Kvernes light");
}

TEST_F(WaterpostControllerTest, TheConnectionPageMasksThePasswordAndFollowsTheConnection)
{
    // The page also has the window's content as its parent; deleting it here detaches it, so it is
    // not deleted twice. It goes before TearDown runs, so warnings raised while it closes still
    // count.
    std::unique_ptr<QQuickItem> page(showPage("qrc:/common/qml/Settings/ZephraSettingsPages/Waterposts.qml"));
    ASSERT_NE(page, nullptr);
    QQuickItem* password = ecs_test::findQuickItem(page.get(), "waterpostsPassword");
    QQuickItem* eye = ecs_test::findQuickItem(page.get(), "waterpostsPasswordEye");
    QQuickItem* button = ecs_test::findQuickItem(page.get(), "waterpostsConnectButton");
    QQuickItem* login = ecs_test::findQuickItem(page.get(), "waterpostsLogin");
    ASSERT_TRUE(password != nullptr && eye != nullptr && button != nullptr && login != nullptr);

    EXPECT_EQ(password->property("echoMode").toInt(), 2); // TextInput.Password
    click(eye);
    // 0 is TextInput.Normal, the readable text.
    EXPECT_TRUE(waitUntil([password] { return password->property("echoMode").toInt() == 0; }));
    click(eye);
    EXPECT_TRUE(waitUntil([password] { return password->property("echoMode").toInt() == 2; }));

    // Nothing tells the model that the network is there: the button waits for it.
    EXPECT_EQ(button->property("text").toString(), "Connect");
    EXPECT_FALSE(button->property("enabled").toBool());
    // The reset in SetUp leaves its own marker as the login, so all the credentials are written
    // again along with the network flag before the button may be used.
    model()->setIsNetworkAvailable(true);
    model()->setAddress(WaterpostsConsole::kAddress);
    model()->setLogin(WaterpostsConsole::kLogin);
    model()->setPassword(WaterpostsConsole::kPassword);
    ASSERT_TRUE(waitUntil([button] { return button->property("enabled").toBool(); }));
    EXPECT_TRUE(login->property("enabled").toBool());
    click(button);
    ASSERT_TRUE(waitUntil([] { return model()->waterpostsConnect(); }));
    EXPECT_TRUE(waitUntil([button] { return button->property("text").toString() == "Disconnect"; }));
    // The credentials cannot be edited while the connection they opened is up.
    EXPECT_FALSE(login->property("enabled").toBool());
    EXPECT_FALSE(password->property("enabled").toBool());
    EXPECT_TRUE(waitUntil([&page] {
        QQuickItem* info = ecs_test::findQuickItem(page.get(), "waterpostsInfo");
        return info != nullptr && info->property("text").toString() == "Waterposts:connection established";
    }));

    click(button);
    // Waits for both flags, since the disconnection may still be running when the connected state
    // has already dropped.
    ASSERT_TRUE(waitUntil([] { return !model()->waterpostsConnect() && !model()->isWaterPostConnectionRunning(); }));
    EXPECT_TRUE(waitUntil([button] { return button->property("text").toString() == "Connect"; }));
    EXPECT_TRUE(login->property("enabled").toBool());
    // The reset between tests does not touch this flag, so the test has to put it back for the
    // shared model.
    model()->setIsNetworkAvailable(false);
}

} // namespace
