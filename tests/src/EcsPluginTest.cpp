#include <gtest/gtest.h>

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QTemporaryDir>
#include <QThread>

#include <any>
#include <atomic>
#include <thread>

#include "EcsPlugin.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "app/App.h"
#include "appsettings/AppSettingsStandIn.h"
#include "bam/IAlertManagerPlugin.h"
#include "dispatcher/DispatcherStandIn.h"
#include "host/InterfaceIds.h"
#include "interfacemanager/InterfaceManagerStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sdk/ISdkWrapper.h"
#include "sensors/SensorData.h"
#include "TestUtils.h"

using velmora::ecs::App;

namespace {

InterfaceInfo descriptor(const char* uuid, const char* name)
{
    return {"9", uuid, name, "v0", "test double", {}};
}

class FakeSdkWrapper : public ISdkWrapper {
public:
    InterfaceInfo interfaceInfo() const override { return descriptor(interface_ids::kChartEngine, "ISdkWrapper"); }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    std::shared_ptr<ISdkManager> getSdkManager() override { return {}; }
};

// Records the order of the calls the plug-in makes.
class RecordingAlertPlugin : public velmora::bam::IAlertManagerPlugin {
public:
    InterfaceInfo interfaceInfo() const override { return descriptor(interface_ids::kAlertManager, "IAlertManagerPlugin"); }
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}
    void setTalker(const std::string& talker) override { calls.push_back("setTalker " + talker); }
    std::shared_ptr<velmora::bam::IAlertsManager> getAlertsManager() override
    {
        calls.push_back("getAlertsManager");
        return {};
    }
    std::vector<std::string> calls;
};

class EcsPluginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = std::make_shared<platform::LoggerStandIn>();
        manager = std::make_shared<platform::InterfaceManagerStandIn>();
        dispatcher = std::make_shared<platform::DispatcherStandIn>(logger);
        appSettings = std::make_shared<platform::AppSettingsStandIn>(root.path().toStdString());
        alerts = std::make_shared<RecordingAlertPlugin>();
        manager->registerInterface(interface_ids::kLogger, logger);
        manager->registerInterface(interface_ids::kEventDispatcher, dispatcher);
        manager->registerInterface(interface_ids::kChartEngine, std::make_shared<FakeSdkWrapper>());
        manager->registerInterface(interface_ids::kApplicationSettings, appSettings);
        manager->registerInterface(interface_ids::kAlertManager, alerts);
    }
    void TearDown() override
    {
        plugin.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        velmora::logger::LOG::setLogger({});
    }

    void start()
    {
        plugin = std::make_shared<EcsPlugin>();
        plugin->acceptInterfaceManager(manager);
        plugin->allInterfacesIsRegistered();
    }

    QTemporaryDir root;
    std::shared_ptr<platform::LoggerStandIn> logger;
    std::shared_ptr<platform::InterfaceManagerStandIn> manager;
    std::shared_ptr<platform::DispatcherStandIn> dispatcher;
    std::shared_ptr<platform::AppSettingsStandIn> appSettings;
    std::shared_ptr<RecordingAlertPlugin> alerts;
    std::shared_ptr<EcsPlugin> plugin;
};

TEST_F(EcsPluginTest, RequestsEveryModuleInOrderWithItsOwnIdAsRequester)
{
    start();
    const std::vector<std::string> expected{
        interface_ids::kLogger,  interface_ids::kEventDispatcher, interface_ids::kChartEngine,
        interface_ids::kApplicationSettings, interface_ids::kAlertManager, interface_ids::kMarkers,
        interface_ids::kRoutes,  interface_ids::kSensorManager,   interface_ids::kSynchronization,
        interface_ids::kLogbook, interface_ids::kNavtex,          interface_ids::kRadar};
    EXPECT_EQ(manager->requestedIds(), expected);
    for (const auto& request : manager->requests()) {
        EXPECT_EQ(request.requesterId, interface_ids::kApplication);
    }
    EXPECT_TRUE(logger->contains("acceptInterfaceManager() EcsPlugin request event dispatcher OK"));
    EXPECT_EQ(dispatcher->subscriberCount(), 1u);
    ASSERT_NE(App::GetInstance()->getEngine(), nullptr) << "the application started";
}

TEST_F(EcsPluginTest, TalkerIsGivenBeforeTheAlertsManagerIsTaken)
{
    start();
    EXPECT_EQ(alerts->calls, (std::vector<std::string>{"setTalker EC", "getAlertsManager"}));
}

TEST_F(EcsPluginTest, WithoutTheChartEngineTheStartEndsAndNothingElseIsRequested)
{
    manager->unregisterInterface(interface_ids::kChartEngine);
    start();
    EXPECT_EQ(manager->requestedIds(), (std::vector<std::string>{interface_ids::kLogger, interface_ids::kEventDispatcher,
                                                                 interface_ids::kChartEngine}));
    const auto lines = logger->lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().severity, velmora::logger::FATAL);
    EXPECT_NE(lines.back().text.find("allInterfacesIsRegistered() Failed to load SDK"), std::string::npos);
    EXPECT_TRUE(alerts->calls.empty());
    EXPECT_EQ(App::GetInstance()->getEngine(), nullptr) << "the application was not started";
}

TEST_F(EcsPluginTest, WithoutApplicationSettingsTheStartGoesOn)
{
    manager->unregisterInterface(interface_ids::kApplicationSettings);
    start();
    EXPECT_NE(App::GetInstance()->getEngine(), nullptr);
    EXPECT_EQ(alerts->calls.size(), 2u);
    EXPECT_TRUE(App::GetInstance()->m_loggerSettings.expired());
}

TEST_F(EcsPluginTest, EmptyManagerObtainsNothingAndLogsNothing)
{
    velmora::logger::LOG::setLogger(logger);
    plugin = std::make_shared<EcsPlugin>();
    plugin->acceptInterfaceManager(nullptr);
    plugin->allInterfacesIsRegistered();
    EXPECT_TRUE(manager->requests().empty());
    EXPECT_TRUE(logger->lines().empty());
}

TEST_F(EcsPluginTest, WithoutDispatcherNoSubscriptionAndNoLine)
{
    manager->unregisterInterface(interface_ids::kEventDispatcher);
    start();
    EXPECT_FALSE(logger->contains("request event dispatcher OK"));
    EXPECT_EQ(App::GetInstance()->getEventDispatcher(), nullptr);
    EXPECT_NE(App::GetInstance()->getEngine(), nullptr);
}

TEST_F(EcsPluginTest, ModuleGettersFollowTheLifeOfTheModules)
{
    start();
    App* app = App::GetInstance();
    EXPECT_EQ(app->getEventDispatcher(), dispatcher);
    EXPECT_TRUE(app->bridgeModule().expired()) << "no step obtains the bridge module";
    EXPECT_EQ(app->getMarkersDatabase(), nullptr);
    manager->unregisterInterface(interface_ids::kEventDispatcher);
    std::weak_ptr<platform::DispatcherStandIn> weak = dispatcher;
    dispatcher.reset();
    // The plug-in still holds the dispatcher strongly; once it goes, the getter is empty.
    plugin.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(weak.expired());
}

TEST_F(EcsPluginTest, ReleasingThePluginReleasesTheApplication)
{
    start();
    QPointer<App> app = App::GetInstance();
    plugin.reset();
    EXPECT_NE(App::GetInstance(), app.data()) << "a later GetInstance creates a new App";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(app.isNull());
    App::Release();
    App::Release(); // a second release does nothing
}

TEST_F(EcsPluginTest, LastReferenceDroppedOffTheGuiThreadShutsDownOnTheGuiThread)
{
    start();
    QPointer<App> app = App::GetInstance();
    QThread* destroyedOn = nullptr;
    QObject::connect(app.data(), &QObject::destroyed, [&destroyedOn] { destroyedOn = QThread::currentThread(); });

    std::atomic<bool> done{false};
    std::thread other([this, &done] {
        plugin.reset();
        done = true;
    });
    ASSERT_TRUE(ecs_test::waitUntil([&done] { return done.load(); }));
    other.join();
    ASSERT_TRUE(ecs_test::waitUntil([&app] { return app.isNull(); }));
    EXPECT_EQ(destroyedOn, QCoreApplication::instance()->thread());
}

// The dispatcher delivers from the moment the plug-in subscribes, while the start still
// builds the GUI root on this thread: the router reads what the start writes.
TEST_F(EcsPluginTest, EventsDeliveredDuringTheStartMeetAWholeApplication)
{
    std::atomic<bool> started{false};
    // A second subscriber, to see the stream flow.
    struct Counter : velmora::event_dispatch::IEventHandler {
        void onEvent(int, const velmora::event_dispatch::EventIdentity&, const std::any&) override { ++count; }
        std::any getSynchronizationContext() const override { return {}; }
        bool isEventAcceptable(int) const override { return true; }
        std::atomic<int> count{0};
    };
    auto counter = std::make_shared<Counter>();
    dispatcher->subscribe(counter, 2);
    std::atomic<int>& delivered = counter->count;
    std::thread sender([this, &started] {
        do {
            dispatcher->inject(70, std::any(), {});
            dispatcher->flush(1000);
        } while (!started.load());
    });
    // The stream is flowing before the plug-in subscribes, and goes on through the start.
    ASSERT_TRUE(ecs_test::waitUntil([&delivered] { return delivered.load() > 0; }));
    start();
    started = true;
    sender.join();
    ASSERT_NE(App::GetInstance()->GetGui(), nullptr);
    EXPECT_GT(delivered.load(), 0);
    // What the router posted to the GUI root arrives on the GUI thread.
    QCoreApplication::processEvents();
}

// The router's lines only: the started application logs on its own at the same time.
std::vector<platform::LoggerStandIn::Line> routerLines(const platform::LoggerStandIn& logger)
{
    std::vector<platform::LoggerStandIn::Line> result;
    for (const auto& line : logger.lines()) {
        if (line.text.find(" ProcessEvent() ") != std::string::npos) {
            result.push_back(line);
        }
    }
    return result;
}

// The port status reaches the GUI root's sensor list quietly; without that model it names the
// missing model. The discrepancy is dropped without a line.
TEST_F(EcsPluginTest, PortStatusReachesTheSensorListOrNamesTheMissingModel)
{
    start();
    velmora::ecs::gui::GuiBase* gui = App::GetInstance()->GetGui();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->m_sensorsListModel, nullptr);
    logger->clear();
    velmora::ecs::EventProcessorEcs router;
    router.ProcessEvent(19, velmora::event_dispatch::EventIdentity::now("test"), std::any(std::string("port up")));
    router.ProcessEvent(17, velmora::event_dispatch::EventIdentity::now("test"),
                        std::any(velmora::sensors::SensorDataDifferenceEvent{}));
    EXPECT_TRUE(routerLines(*logger).empty());

    auto* const model = gui->m_sensorsListModel;
    gui->m_sensorsListModel = nullptr;
    router.ProcessEvent(19, velmora::event_dispatch::EventIdentity::now("test"), std::any(std::string("port up")));
    gui->m_sensorsListModel = model;
    const auto lines = routerLines(*logger);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].severity, velmora::logger::ERROR);
    EXPECT_NE(lines[0].text.find("ProcessEvent() sensorsListModel is nullptr"), std::string::npos) << lines[0].text;
}

// The second phase in its order: each missing component named at its step, the routes store
// at TRACE, and the alerts manager checked between the voyage components and the devices.
TEST_F(EcsPluginTest, SecondPhaseNamesEachMissingComponentInItsPlace)
{
    start();
    App* app = App::GetInstance();
    ASSERT_NE(app->GetSettings(), nullptr);
    logger->clear();
    app->startComponents();
    std::vector<std::pair<velmora::logger::LogSeverity, std::string>> lines;
    for (const auto& line : logger->lines()) {
        const auto at = line.text.find(" startComponents() ");
        if (at != std::string::npos) {
            lines.emplace_back(line.severity, line.text.substr(at + 19));
        }
    }
    using namespace velmora::logger;
    const std::vector<std::pair<LogSeverity, std::string>> expected{
        {ERROR, "OwnShip is nullptr"},
        {ERROR, "ukc manager is nullptr"},
        {ERROR, "VoyageProcessor is nullptr"},
        {TRACE, "Routes is nullptr"},
        {ERROR, "AlertsManager in APP is nullptr"},
        {ERROR, "Ext Devices is nullptr"},
        {ERROR, "Sensors is nullptr"},
        {ERROR, "grounding check is nullptr"},
    };
    EXPECT_EQ(lines, expected);
}

TEST(AppTest, PreinstalledDatasetsAreExactlyTheSevenNames)
{
    const QStringList expected{"Chart1", "OVERVIEW", "OVERVIEW_15", "OVERVIEW_50", "OVERVIEW_RIVER",
                               "mariner_objects.db3", "OVERVIEW_50m"};
    EXPECT_EQ(App::getPreinstalledDatasets(), expected);
    EXPECT_FALSE(App::getPreinstalledDatasets().contains("chart1"));
    EXPECT_EQ(&App::getPreinstalledDatasets(), &App::getPreinstalledDatasets());
}

TEST(AppTest, GetInstanceIsASingletonUntilReleased)
{
    App* first = App::GetInstance();
    EXPECT_EQ(first, App::GetInstance());
    QPointer<App> guard = first;
    App::Release();
    EXPECT_NE(App::GetInstance(), guard.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
}

} // namespace
