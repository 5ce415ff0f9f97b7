#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Logbook/EventModel.h"
#include "GUI/Logbook/LogbookModel.h"
#include "GUI/Other/MessagesModel.h"
#include "Settings/ChartSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "layers/EventMarksLayerStandIn.h"
#include "logbook/LogbookStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::EventModel;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EcsSettings;

namespace {

bool isReady(const std::shared_future<bool>& future)
{
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

constexpr double kEventMarksNaN = std::numeric_limits<double>::quiet_NaN();

ecs_test::StartedApplication* g_eventMarksApp = nullptr;
std::shared_ptr<platform::LogbookStandIn> g_eventMarksLogbook;
QTemporaryDir* g_eventMarksLogbookDir = nullptr;

ISDKScene* eventMarksMainScene()
{
    IScene* scene = App::GetInstance()->GetGui()->getScene(QStringLiteral("main"));
    return scene != nullptr ? scene->getSDKScene() : nullptr;
}

platform::EventMarksLayerStandIn* marksLayer()
{
    return dynamic_cast<platform::EventMarksLayerStandIn*>(eventMarksMainScene()->getSceneLayer(7));
}

ChartSettings* chartSettings()
{
    return App::GetInstance()->GetSettings()->chartSettings();
}

void setScreenshots(bool on)
{
    App::GetInstance()->GetSettings()->ecsSettings()->setSetting(EcsSettings::EVENT_MARKS_SAVE_SCREENSHOT, on);
}

velmora::ecs::vessel::OwnShip* ownShip()
{
    return App::GetInstance()->GetOwnShip();
}

// Waits for the add job's answer, letting the GUI thread run its steps.
bool added(std::shared_future<bool> future)
{
    EXPECT_TRUE(ecs_test::waitUntil([&] { return isReady(future); }, 10000));
    return isReady(future) && future.get();
}

std::vector<LogRecordOperationalMark> storedMarks()
{
    std::vector<LogRecordOperationalMark> marks;
    for (const auto& record : g_eventMarksLogbook->records(LogRecordType::OperationalMark)) {
        marks.push_back(static_cast<const LogRecordOperationalMark&>(*record));
    }
    return marks;
}

class EventMarksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_eventMarksLogbookDir = new QTemporaryDir;
        g_eventMarksLogbook = std::make_shared<platform::LogbookStandIn>(g_eventMarksLogbookDir->path());
        g_eventMarksApp = new ecs_test::StartedApplication;
        App::GetInstance()->setLogBook(g_eventMarksLogbook);
        g_eventMarksApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_eventMarksApp;
        g_eventMarksApp = nullptr;
        App::GetInstance()->setLogBook({});
        g_eventMarksLogbook.reset();
        delete g_eventMarksLogbookDir;
    }
    void SetUp() override
    {
        g_eventMarksLogbook->setOpen(true);
        ownShip()->SetPosition(54.3, 10.15, 0.0f, 0.0f, 0.0, 0.0);
        ownShip()->setCog(92.5);
        ownShip()->setSog(10.0);
        ownShip()->setHdg(91.0, 0.0);
        ownShip()->setHdop(1.4);
        ownShip()->setGnssModeIndicator('D');
        setScreenshots(false);
        g_eventMarksApp->logger->clear();
        messages = std::make_unique<QSignalSpy>(App::GetInstance()->GetGui()->m_messagesModel,
                                                &velmora::ecs::gui::MessagesModel::showMessage);
        page = std::make_unique<EventModel>();
    }
    void TearDown() override { page.reset(); }

    QStringList shownMessages() const
    {
        QStringList texts;
        for (const auto& arguments : *messages) {
            texts << arguments.at(0).toString();
        }
        return texts;
    }
    // Refreshes the page over every stored mark and waits for the reset that ends the job.
    void refreshed()
    {
        QSignalSpy resets(page.get(), &QAbstractItemModel::modelReset);
        page->refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !page->isBusy(); }));
    }
    QVariant cell(int row, int role) const { return page->data(page->index(row, 0), role); }
    std::unique_ptr<QSignalSpy> messages;
    std::unique_ptr<EventModel> page;
};

TEST_F(EventMarksTest, WithoutAPositionNothingIsStoredOrDrawnAndTheNavigatorIsTold)
{
    chartSettings()->setSetting(ChartSettings::EVENTS, false);
    const size_t before = storedMarks().size();
    const size_t drawn = marksLayer()->marks().size();
    ownShip()->setNoPosition();
    EXPECT_FALSE(added(page->asyncAddMark()));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !messages->isEmpty(); }));
    EXPECT_EQ(shownMessages(), QStringList{"Event was not added.\nCoordinates missed"});
    EXPECT_TRUE(g_eventMarksApp->logger->contains("Coordinates invalid"));
    EXPECT_EQ(storedMarks().size(), before);
    EXPECT_EQ(marksLayer()->marks().size(), drawn);
    EXPECT_FALSE(chartSettings()->getSetting(ChartSettings::EVENTS).toBool());
}

TEST_F(EventMarksTest, ClosedLogbookIsLoggedAndShowsNothing)
{
    g_eventMarksLogbook->setOpen(false);
    EXPECT_FALSE(added(page->asyncAddMark()));
    EXPECT_TRUE(g_eventMarksApp->logger->contains("Logbook database is not open"));
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_TRUE(messages->isEmpty());
}

TEST_F(EventMarksTest, MarkWithoutScreenshotHoldsTheOwnShipData)
{
    chartSettings()->setSetting(ChartSettings::EVENTS, false);
    ownShip()->setHdg(kEventMarksNaN, 0.0);
    ownShip()->setGnssModeIndicator('X');
    QGeoCoordinate centreBefore;
    ASSERT_TRUE(eventMarksMainScene()->getSceneCenter(centreBefore));
    const size_t before = storedMarks().size();
    ASSERT_TRUE(added(page->asyncAddMark()));
    const auto marks = storedMarks();
    ASSERT_EQ(marks.size(), before + 1);
    const LogRecordOperationalMark& mark = marks.back();
    EXPECT_DOUBLE_EQ(mark.lat, 54.3);
    EXPECT_DOUBLE_EQ(mark.lon, 10.15);
    EXPECT_NEAR(mark.sog, 5.144, 0.001);
    EXPECT_DOUBLE_EQ(mark.cog, 92.5);
    EXPECT_DOUBLE_EQ(mark.hdop, 1.4);
    EXPECT_FALSE(mark.hdt.has_value());
    EXPECT_EQ(mark.modeIndicator, '0');
    EXPECT_FALSE(mark.screenshotPath.has_value());
    QGeoCoordinate centreAfter;
    ASSERT_TRUE(eventMarksMainScene()->getSceneCenter(centreAfter));
    EXPECT_EQ(centreAfter, centreBefore);
    EXPECT_TRUE(chartSettings()->getSetting(ChartSettings::EVENTS).toBool());
    EXPECT_FALSE(marksLayer()->marks().empty());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shownMessages().contains("Added event"); }));
}

TEST_F(EventMarksTest, ScreenshotsAreNamedByTheUtcTimeAndTwoInOneSecondGetTwoFiles)
{
    const QDateTime at(QDate(2024, 3, 7), QTime(14, 5, 9), Qt::UTC);
    page->setClock([at] { return at.toMSecsSinceEpoch() + 250; });
    setScreenshots(true);
    QDir(page->screenshotDirectory()).removeRecursively();
    // The installation has the parent; the page makes the directory itself.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(page->screenshotDirectory()).absolutePath()).path()));
    const size_t before = storedMarks().size();
    std::shared_future<bool> first = page->asyncAddMark();
    std::shared_future<bool> second = page->asyncAddMark();
    ASSERT_TRUE(added(first));
    ASSERT_TRUE(added(second));

    const QString directory = QDir(page->screenshotDirectory()).absolutePath();
    EXPECT_TRUE(directory.startsWith(g_eventMarksApp->systemRoot())) << directory.toStdString();
    const QString name = directory + "/07_03_2024_14_05_09.png";
    const QString next = directory + "/07_03_2024_14_05_09_1.png";
    for (const QString& file : {name, next}) {
        QImage image;
        EXPECT_TRUE(image.load(file, "PNG")) << file.toStdString();
        EXPECT_FALSE(image.isNull());
    }
    const auto marks = storedMarks();
    ASSERT_EQ(marks.size(), before + 2);
    QStringList paths;
    for (size_t i = before; i < marks.size(); ++i) {
        ASSERT_TRUE(marks[i].screenshotPath.has_value());
        paths << QString::fromStdString(*marks[i].screenshotPath);
    }
    paths.sort();
    EXPECT_EQ(paths, (QStringList{name, next}));
    // The chart was centred on the own ship for the grab.
    QGeoCoordinate centre;
    ASSERT_TRUE(eventMarksMainScene()->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 54.3, 1e-6);
    EXPECT_NEAR(centre.longitude(), 10.15, 1e-6);
    setScreenshots(false);
}

TEST_F(EventMarksTest, TableTexts)
{
    struct Case {
        int32_t offset;
        char mode;
        std::string name;
        double sog;
        double lat;
        const char* offsetText;
        const char* modeText;
        const char* shortName;
    };
    const std::vector<Case> cases = {
        {0, 'V', "Anchor1", 10.0 / 1.944, 54.0, "00:00", "N/D", "Anchor1"},
        {-90, 'S', "Anchors2", kEventMarksNaN, 99999.0, "-01:30", "Simulator", "Anchors2..."},
        {330, 'A', "Pilot boarded", 3.0, 54.0, "+05:30", "Autonomous", "Pilot bo..."},
    };
    std::vector<int> numbers;
    for (const Case& c : cases) {
        LogRecordOperationalMark mark;
        mark.time = 1700000000000;
        mark.timeZoneOffset = c.offset;
        mark.modeIndicator = c.mode;
        mark.name = c.name;
        mark.sog = c.sog;
        mark.lat = c.lat;
        mark.lon = 10.0;
        mark.cog = kEventMarksNaN;
        mark.hdop = 99999.0;
        mark.depth = c.offset == 0 ? std::optional<double>(12.34) : std::nullopt;
        ASSERT_NE(g_eventMarksLogbook->seed(mark), 0u);
    }
    QAbstractItemModelTester tester(page.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed();
    ASSERT_GE(page->rowCount(), 3);
    EXPECT_EQ(page->columnCount(), 5);
    for (const Case& c : cases) {
        int row = -1;
        for (int r = 0; r < page->rowCount(); ++r) {
            if (cell(r, EventModel::nameRole).toString() == QString::fromStdString(c.name)) {
                row = r;
            }
        }
        ASSERT_GE(row, 0) << c.name;
        EXPECT_EQ(cell(row, EventModel::timeZoneRole).toString(), c.offsetText) << c.name;
        EXPECT_EQ(cell(row, EventModel::modeIndicatorRole).toString(), c.modeText) << c.name;
        EXPECT_EQ(page->getMarkShortName(row), c.shortName) << c.name;
        EXPECT_EQ(cell(row, EventModel::cogRole).toString(), "N/D");
        EXPECT_EQ(cell(row, EventModel::hdtRole).toString(), "N/D");
        EXPECT_EQ(cell(row, EventModel::hdopRole).toString(), "N/D");
        EXPECT_EQ(cell(row, EventModel::rotationRole), QVariant(-1));
        EXPECT_EQ(cell(row, EventModel::wingRotRole).toString(), "N/D");
        EXPECT_EQ(cell(row, EventModel::circulationRole).toString(), "N/D");
        if (c.offset == 0) {
            EXPECT_EQ(cell(row, EventModel::sogRole).toString(), "10.0");
            EXPECT_EQ(cell(row, EventModel::depthRole).toString(), "12.3");
        } else {
            EXPECT_EQ(cell(row, EventModel::depthRole).toString(), "N/D");
        }
        if (std::isnan(c.sog)) {
            EXPECT_EQ(cell(row, EventModel::sogRole), QVariant(-1));
            EXPECT_EQ(cell(row, EventModel::latRole).toString(), "N/D");
        }
    }
    EXPECT_EQ(page->getMarkShortName(-1), "");
    EXPECT_EQ(page->getScreenshotPath(page->rowCount()), "");
    EXPECT_FALSE(cell(page->rowCount(), EventModel::nameRole).isValid());

    QSignalSpy columns(page.get(), &EventModel::visibilityColumnsChanged);
    EXPECT_FALSE(page->visibilityColumns().value("depth").toBool());
    page->setColumnVisibility("depth", true);
    page->setColumnVisibility("newKey", true);
    EXPECT_EQ(columns.count(), 2);
    EXPECT_TRUE(page->visibilityColumns().value("depth").toBool());
    EXPECT_TRUE(page->visibilityColumns().value("newKey").toBool());
    EXPECT_TRUE(page->visibilityColumns().value("dateTime").toBool());
    EXPECT_EQ(page->visibilityColumns().size(), 14);
}

TEST_F(EventMarksTest, EditingFromTheTableAndFromTheChart)
{
    LogRecordOperationalMark mark;
    mark.time = 1700000100000;
    mark.name = "Old name " + std::to_string(QDateTime::currentMSecsSinceEpoch());
    mark.description = "kept";
    mark.lat = 54.0;
    mark.lon = 10.0;
    ASSERT_NE(g_eventMarksLogbook->seed(mark), 0u);
    refreshed();
    int row = -1;
    for (int r = 0; r < page->rowCount(); ++r) {
        if (cell(r, EventModel::nameRole).toString() == QString::fromStdString(*mark.name)) {
            row = r;
        }
    }
    ASSERT_GE(row, 0);
    const int number = cell(row, EventModel::numberRole).toInt();

    g_eventMarksLogbook->failNext(platform::LogbookStandIn::Operation::UpdateOperationalMark);
    EXPECT_FALSE(page->setMarkName(row, "New name"));
    EXPECT_EQ(cell(row, EventModel::nameRole).toString(), QString::fromStdString(*mark.name));
    EXPECT_TRUE(g_eventMarksApp->logger->contains("update failed"));

    // The redraw reaches the chart's layer, so the rename answers true.
    EXPECT_TRUE(page->setMarkName(row, "New name"));
    EXPECT_EQ(cell(row, EventModel::nameRole).toString(), "New name");
    EXPECT_EQ(page->getMarkDescription(row), "kept");
    EXPECT_TRUE(page->setMarkDescription(row, "more"));
    LogRecordOperationalMark stored;
    ASSERT_TRUE(g_eventMarksLogbook->selectOperationalMark(number, stored));
    EXPECT_EQ(stored.name.value_or(""), "New name");
    EXPECT_EQ(stored.description.value_or(""), "more");

    EXPECT_FALSE(page->updateMark(987654, "x", "y"));
    EXPECT_TRUE(page->updateMark(number, "From chart", "text"));
    ASSERT_TRUE(g_eventMarksLogbook->selectOperationalMark(number, stored));
    EXPECT_EQ(stored.name.value_or(""), "From chart");
    EXPECT_EQ(stored.description.value_or(""), "text");
}

TEST_F(EventMarksTest, ShowingTwiceStartsOneJobAndUpdateWhileShownEmptiesTheLayer)
{
    LogRecordOperationalMark mark;
    mark.time = 1700000200000;
    mark.lat = 54.1;
    mark.lon = 10.1;
    ASSERT_NE(g_eventMarksLogbook->seed(mark), 0u);
    refreshed();
    ASSERT_GT(page->rowCount(), 0);
    // busyChanged comes from the job's thread: counted on this one.
    QObject context;
    int busy = 0;
    QObject::connect(page.get(), &EventModel::busyChanged, &context, [&busy](bool) { ++busy; }, Qt::QueuedConnection);
    page->setObjectsVisibility(true);
    page->setObjectsVisibility(true);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return busy == 2 && !page->isBusy(); }));
    ecs_test::waitUntil([] { return false; }, 50);
    EXPECT_EQ(busy, 2);
    EXPECT_EQ(marksLayer()->marks().size(), static_cast<size_t>(page->rowCount()));

    QSignalSpy resets(page.get(), &QAbstractItemModel::modelReset);
    page->refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !page->isBusy(); }));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return marksLayer()->marks().empty() && !page->isBusy(); }));
    EXPECT_FALSE(page->isObjectsVisible());
}

TEST_F(EventMarksTest, OldScreenshotsAreDeletedAtStart)
{
    page.reset();
    const QString directory = g_eventMarksApp->systemRoot() + "/opt/velmora/zephra/var/screenshots";
    QDir(directory).removeRecursively();
    // A missing directory is not made by the clean-up.
    page = std::make_unique<EventModel>();
    EXPECT_FALSE(QDir(directory).exists());
    page.reset();

    ASSERT_TRUE(QDir().mkpath(directory));
    const QString old = directory + "/old.png";
    const QString kept = directory + "/kept.png";
    for (const auto& [file, age] : {std::pair<QString, const char*>{old, "91 days ago"}, {kept, "90 days ago"}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_EQ(QProcess::execute("touch", {"-d", age, file}), 0);
    }
    page = std::make_unique<EventModel>();
    EXPECT_FALSE(QFileInfo::exists(old));
    EXPECT_TRUE(QFileInfo::exists(kept));
}

TEST_F(EventMarksTest, AddJobsRunWhileRefreshAndShowJobsRun)
{
    QAbstractItemModelTester tester(page.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed();
    const size_t before = storedMarks().size();
    std::vector<std::shared_future<bool>> adds;
    for (int round = 0; round < 5; ++round) {
        adds.push_back(page->asyncAddMark());
        page->refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
        page->setObjectsVisibility(round % 2 == 0);
        adds.push_back(page->asyncAddMark());
        QCoreApplication::processEvents();
    }
    for (std::shared_future<bool>& add : adds) {
        EXPECT_TRUE(added(add));
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !page->isBusy(); }));
    EXPECT_EQ(storedMarks().size(), before + adds.size());
}

TEST_F(EventMarksTest, DestroyingThePageWithAddJobsUnderWayAnswersEveryCaller)
{
    setScreenshots(true);
    std::vector<std::shared_future<bool>> adds;
    for (int i = 0; i < 4; ++i) {
        adds.push_back(page->asyncAddMark());
    }
    page->refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
    page->setObjectsVisibility(true);
    // Let the pool steps reach the GUI thread's queue, then take the page away.
    ecs_test::waitUntil([] { return false; }, 30);
    page.reset();
    for (std::shared_future<bool>& add : adds) {
        ASSERT_TRUE(ecs_test::waitUntil([&] { return isReady(add); }));
    }
    setScreenshots(false);
}

} // namespace
