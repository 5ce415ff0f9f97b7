#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQuickWindow>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "host/ModuleHost.h"
#include "logbook/LogbookStandIn.h"
#include "SdkWrapperStandIn.h"
#include "host/InterfaceIds.h"
#include "item/SdkQmlTypes.h"
#include "render/Palette.h"
#include "scene/SdkScene.h"
#include "support/TestUtils.h"

namespace {

// Log texts in the order in which they must appear; each is searched for as part of a line.
const char* const kAttachLines[] = {"Scenes attached to sencManager", "Scenes attached to uoManager",
                                    "Scenes attached to ownshipManager", "Scenes attached to routesManager",
                                    "Scenes attached to aisManager", "Scenes attached to arpaManager",
                                    "Scenes attached to radarOverlayManager"};

class ChartScenesHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A value inherited from the caller's environment must not compete with the temporary root
        // of each test.
        qunsetenv("ECS_SYSTEM_ROOT");
        // The types have to be known to QML before the host loads anything that uses them.
        platform::registerSdkQmlTypes();
    }

    // Builds options for a host that lives wholly under the given root. It may be called again for
    // the same root, as the restart test does: QFile::copy does not overwrite, so the presets from
    // the first call stay.
    static platform::HostOptions optionsFor(const QString& root)
    {
        platform::HostOptions options;
        options.configRoot = root;
        options.logToStderr = false;
        // The installation's stock display presets.
        QDir().mkpath(root + "/share/presets");
        for (const char* name : {"Base", "Standard", "Full"}) {
            QFile::copy(QString(SDK_PRESETS_DIR) + "/" + name + ".json", root + "/share/presets/" + name + ".json");
        }
        return options;
    }

    // Loads, starts and then waits up to a minute for the scenes. If loading fails, start is not
    // tried. A module that does not start is recorded as a failure here, while a timeout just
    // gives false, so callers assert the result.
    static bool startAndWait(platform::ModuleHost& host)
    {
        QString error;
        if (!host.load(&error) || !host.start()) {
            ADD_FAILURE() << "the module did not start: " << error.toStdString();
            return false;
        }
        return ecs_test::waitUntil([&] { return host.logger()->contains("Chart scenes ready"); }, 60000);
    }

    static std::shared_ptr<platform::SdkWrapperStandIn> sdkOf(const platform::ModuleHost& host)
    {
        return std::dynamic_pointer_cast<platform::SdkWrapperStandIn>(host.module(interface_ids::kChartEngine));
    }

    // Reads the file anew on each call. A file that is missing, or half written and so not valid
    // JSON, gives an empty object, which lets callers poll until the values are there.
    static QJsonObject commonData(const QString& root)
    {
        QFile file(root + "/config/application-ecs/current_config/common_data.json");
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    static QJsonObject ecsData(const QString& root)
    {
        QFile file(root + "/config/application-ecs/current_config/ecs.json");
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    // Returns the path so that it can be assigned to an option directly. The content is complete
    // on return, because the file closes when it goes out of scope.
    static QString writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        file.write(content);
        return path;
    }
    // Finds the window by its object name among the top-level windows; null before it exists and
    // after it is gone.
    static QQuickWindow* mainWindow()
    {
        for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
            if (candidate->objectName() == "EcsWindow") {
                return qobject_cast<QQuickWindow*>(candidate);
            }
        }
        return nullptr;
    }
    // For a look when ECS_SCREENSHOT_DIR names a directory.
    static void keepPicture(const platform::ModuleHost& host, const char* name)
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            QDir().mkpath(dir);
            host.writeScreenshot(dir + "/" + name + ".png");
        }
    }
};

TEST_F(ChartScenesHostTest, BothScenesStartFromTheFixtureOnce)
{
    // Declared before the host and therefore destroyed after it, so the directory outlasts its
    // user.
    QTemporaryDir root;
    platform::ModuleHost host(optionsFor(root.path()));
    ASSERT_TRUE(startAndWait(host));
    const auto sdk = sdkOf(host);
    ASSERT_NE(sdk, nullptr);
    auto main = sdk->scene("main");
    auto overview = sdk->scene("overview");
    ASSERT_TRUE(main && overview);

    // The managers got the scenes in the documented order, and the log says so.
    std::vector<std::string> attached;
    for (const auto& entry : sdk->callLog()->entries()) {
        // The log holds other calls too; just the attachments are kept, in the order they were
        // made.
        if (entry.find("::attachScenes(") != std::string::npos) {
            attached.push_back(entry);
        }
    }
    const std::vector<std::string> expected = {
        "SencManager::attachScenes(main,overview)", "ManualUpdateManager::attachScenes(main,overview)",
        "OwnShipManager::attachScenes(main,overview)", "RoutesManager::attachScenes(main)",
        "AisManager::attachScenes(main)", "ArpaManager::attachScenes(main)", "RadarOverlayManager::attachScenes(main)"};
    // Comparing the whole list catches a wrong order, a missing manager and a second attachment
    // alike. Three managers get both scenes and four get just the main one.
    EXPECT_EQ(attached, expected);
    size_t previous = 0;
    const auto lines = host.logger()->lines();
    for (const char* text : kAttachLines) {
        size_t at = 0;
        while (at < lines.size() && lines[at].text.find(text) == std::string::npos) {
            ++at;
        }
        ASSERT_LT(at, lines.size()) << text;
        // Each search starts at the top and finds the first occurrence, so a position before the
        // previous one means that the order is broken.
        EXPECT_GE(at, previous) << text;
        previous = at;
    }
    EXPECT_EQ(host.logger()->count("Chart scenes ready"), 1);

    // The chart settings reached the scenes: the stock "Standard" preset and the fixed parameters.
    EXPECT_EQ(main->displaySettings().at(0).toInt(), 1);
    EXPECT_EQ(main->parameters().count(1066), 1u);
    EXPECT_EQ(overview->displaySettings().at(0).toInt(), 1);

    // A picture with the chart in it.
    const QString path = root.filePath("screen.png");
    // Fixes the view so that the land point sampled below, 0.035 degrees west of this centre, is
    // in the picture.
    main->setSceneCenter(QGeoCoordinate(59.86, 10.64));
    main->setScale(30000);
    QQuickWindow* window = nullptr;
    for (QWindow* candidate : QGuiApplication::topLevelWindows()) {
        if (candidate->objectName() == "EcsWindow") {
            window = qobject_cast<QQuickWindow*>(candidate);
        }
    }
    ASSERT_NE(window, nullptr);
    // Atomic because frameSwapped can be emitted on the render thread, where the lambda then runs.
    std::atomic<int> frames{0};
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    // The first frame may have been under way when the view changed, so a second is awaited before
    // the picture is taken.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return frames >= 2; }));
    // The lambda refers to the local counter and must not be called after this test returns.
    QObject::disconnect(connection);
    ASSERT_TRUE(host.writeScreenshot(path));
    QImage picture(path);
    ASSERT_FALSE(picture.isNull());
    QPointF land;
    // Conversion 5 goes from degrees, longitude first, to a point of the scene. That point is
    // relative to the chart item, so the item's offset is added before the window picture is
    // sampled.
    ASSERT_TRUE(main->convertCoordinate(5, QPointF(10.605, 59.86), land));
    // The main item's place in the window: its scene knows it.
    const QPointF offset = main->projection().itemOffset();
    const QColor pixel = picture.pixelColor((land + offset).toPoint());
    const QColor expectedLand = platform::Palette::forIndex(main->displaySettings().at(1).toInt()).land();
    // The differences of the three channels are summed and may reach 3, so one step of rounding in
    // each channel still passes.
    EXPECT_LE(std::abs(pixel.red() - expectedLand.red()) + std::abs(pixel.green() - expectedLand.green()) +
                  std::abs(pixel.blue() - expectedLand.blue()),
              3);
    if (qEnvironmentVariableIsSet("ECS_KEEP_SCREENSHOT")) {
        QFile::copy(path, qEnvironmentVariable("ECS_KEEP_SCREENSHOT"));
    }
    host.stop();
}

TEST_F(ChartScenesHostTest, ScaleAndCentreSurviveARestart)
{
    QTemporaryDir root;
    {
        // The inner block destroys the first host before the second one opens the same root.
        platform::ModuleHost host(optionsFor(root.path()));
        ASSERT_TRUE(startAndWait(host));
        auto main = sdkOf(host)->scene("main");
        ASSERT_NE(main, nullptr);
        main->setScale(22000);
        main->setSceneCenter(QGeoCoordinate(59.8765, 10.7123));
        // Both values must be on disk before the stop, so that the restart has them to read.
        // Positions are stored with three decimals: 59.8765 becomes 59.877 and 10.7123 becomes
        // 10.712.
        ASSERT_TRUE(ecs_test::waitUntil([&] {
            const QJsonObject data = commonData(root.path());
            return data.value("SCENES_SCALES").toObject().value("main").toDouble() == 22000 &&
                   data.value("SCENES_POSITION").toObject().value("main").toString() == "59.877;10.712";
        }));
        host.stop();
    }
    platform::ModuleHost host(optionsFor(root.path()));
    ASSERT_TRUE(startAndWait(host));
    auto main = sdkOf(host)->scene("main");
    ASSERT_NE(main, nullptr);
    double scale = 0;
    QGeoCoordinate centre;
    main->getScale(scale);
    main->getSceneCenter(centre);
    EXPECT_DOUBLE_EQ(scale, 22000);
    // The restored centre is the rounded one from the file, not the one that was set.
    EXPECT_NEAR(centre.latitude(), 59.877, 1e-9);
    EXPECT_NEAR(centre.longitude(), 10.712, 1e-9);
    host.stop();
}

// The navigator's way to course-up: a driver in the running console clicks the orientation
// button twice while the own ship heads 060; the stored orientation is course-up and the chart
// is turned against the heading.
TEST_F(ChartScenesHostTest, TheOrientationButtonTurnsTheChartCourseUp)
{
    QTemporaryDir root;
    platform::HostOptions options = optionsFor(root.path());
    options.scenario = writeFile(root.filePath("heading-060.json"), R"({
        "name": "Heading 060", "start": { "lat": 59.853, "lon": 10.694 },
        "legs": [ { "course": 60.0, "speed": 6.0, "duration": 3600 } ] })");
    // The timer tries every 300 ms and does nothing until the button is visible and the own ship
    // has a heading. A click counts when the driver reports it as done, and the timer stops after
    // the second.
    options.driver = writeFile(root.filePath("orientation.qml"), R"(
import QtQuick 2.15
Timer {
    property int clicks: 0
    interval: 300; repeat: true; running: true
    onTriggered: {
        var button = Driver.item("buttonCourse")
        if (button === null || !button.visible || typeof OwnShip === "undefined" || OwnShip === null || isNaN(OwnShip.hdg()))
            return
        if (Driver.click(button))
            clicks += 1
        if (clicks === 2)
            running = false
    }
}
)");
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    auto main = sdkOf(host)->scene("main");
    ASSERT_NE(main, nullptr);
    // Two clicks lead from orientation 0 over 1 to 2. Reading the file shows that the choice was
    // stored, not just displayed.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return ecsData(root.path()).value("CHART_ORIENTATION").toInt() == 2; }, 60000))
        << "stored orientation " << ecsData(root.path()).value("CHART_ORIENTATION").toInt();
    // Heading 060 turns the chart to -60, and the sum with 60 is then near zero. One degree of
    // leeway is left for the heading of the moving ship.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return std::abs(main->getRotation() + 60.0) < 1.0; }, 20000))
        << main->getRotation();
    keepPicture(host, "orientation-course-up");
    host.stop();
}

// The console closes while a scene-information run is busy, held here in the logbook's write of
// the cell the own ship entered: the window waits for the run, which ends whole, before it goes.
TEST_F(ChartScenesHostTest, AWindowClosingDuringASceneInformationRunWaitsForIt)
{
    QTemporaryDir root;
    platform::HostOptions options = optionsFor(root.path());
    options.scenario = writeFile(root.filePath("in-the-sound.json"), R"({
        "name": "In the sound", "start": { "lat": 59.85, "lon": 10.7 },
        "legs": [ { "course": 0.0, "speed": 1.0, "duration": 3600 } ] })");
    platform::ModuleHost host(options);
    ASSERT_TRUE(startAndWait(host));
    auto logbook = std::dynamic_pointer_cast<platform::LogbookStandIn>(host.module(interface_ids::kLogbook));
    ASSERT_NE(logbook, nullptr);
    // Before the first run, two seconds after the scenes are ready.
    logbook->holdEncWrites(true);
    // One waiting write shows that a run is now stuck inside the logbook, which is the state the
    // window has to close in.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return logbook->waitingEncWrites() == 1; }, 30000));

    // What the logbook holds when the window is gone.
    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    // The value -1 remains if the window is never destroyed. The lambda holds shared ownership of
    // both values and the logbook, so they exist whenever the signal comes.
    auto writtenWhenGone = std::make_shared<std::atomic<int>>(-1);
    // A receiver of the test's own: the window drops the connections it receives itself.
    QObject watcher;
    auto gone = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QObject::destroyed, &watcher, [logbook, writtenWhenGone, gone] {
        // The count is stored before the flag, so whoever sees the window gone also finds the
        // count of that moment.
        writtenWhenGone->store(static_cast<int>(logbook->records(LogRecordType::Enc).size()));
        gone->store(true);
    });
    const char* const waiting = "Window closing: waiting for the scene-information run";
    // Needs a thread of its own: the stop below blocks this one while the window waits, and nobody
    // else would release the write.
    std::thread releaser([&] {
        // The write goes on once the closing window waits for it; and not before the window
        // is gone, should it not wait: a window that waits is never gone while the write is
        // held, so that second wait ends at its bound.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!host.logger()->contains(waiting) && !gone->load() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!gone->load() && std::chrono::steady_clock::now() < bound) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        logbook->holdEncWrites(false);
    });
    host.stop();
    // The thread refers to locals of this test, so it has to end before they do.
    releaser.join();
    EXPECT_TRUE(host.logger()->contains(waiting));
    // A count of 0 would mean that the window went while the write was still held. The same count
    // after the stop shows that no second record followed.
    EXPECT_EQ(writtenWhenGone->load(), 1) << "the held write ended whole before the window went";
    EXPECT_EQ(logbook->records(LogRecordType::Enc).size(), 1U);
}

// Quitting while the loupe shows its magnified view keeps the overview the user had before.
TEST_F(ChartScenesHostTest, QuittingInTheLoupeKeepsTheOverviewFromBeforeIt)
{
    QTemporaryDir root;
    platform::ModuleHost host(optionsFor(root.path()));
    ASSERT_TRUE(startAndWait(host));
    auto overview = sdkOf(host)->scene("overview");
    ASSERT_NE(overview, nullptr);
    // Set by hand so that the values can be told apart from those of the loupe and from the
    // defaults.
    overview->setScale(700000);
    overview->setSceneCenter(QGeoCoordinate(59.8, 10.6));
    const auto stored = [&](const QJsonObject& data) {
        return std::make_pair(data.value("SCENES_SCALES").toObject().value("overview").toDouble(),
                              data.value("SCENES_POSITION").toObject().value("overview").toString());
    };
    const auto before = std::make_pair(700000.0, QString("59.800;10.600"));
    // The user's view has to be on disk before the loupe opens; otherwise the comparison at the
    // end would have no known start.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return stored(commonData(root.path())) == before; }));

    QQuickWindow* window = mainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(window, "activateState", Q_ARG(int, 7)));
    // The loupe follows the pointer over the main scene.
    for (const QPoint& at : {QPoint(300, 300), QPoint(320, 310)}) {
        QTest::mouseMove(window, at);
    }
    double scale = 0.0;
    // A scale other than 700000 shows that the loupe has taken over the overview. A failed read
    // counts as not yet.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return overview->getScale(scale) && scale != 700000; }, 10000));
    // Let the overview's item report the loupe's view, as it does every change.
    std::atomic<int> frames{0};
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    ASSERT_TRUE(ecs_test::waitUntil([&] { return frames >= 3; }));
    QObject::disconnect(connection);
    keepPicture(host, "loupe-before-quitting");
    host.stop();
    // Read after the stop, so that anything written during shutdown is included. The loupe's scale
    // or centre in the file would fail here.
    EXPECT_EQ(stored(commonData(root.path())), before);
}

} // namespace
