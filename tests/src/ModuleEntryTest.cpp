#include <gtest/gtest.h>

#include "host/InterfaceIds.h"
#include "host/ModuleHost.h"

namespace {

platform::HostOptions quietOptions()
{
    platform::HostOptions options;
    options.logToStderr = false;
    return options;
}

// The module keeps one plug-in for the process, so the entry points are checked in one
// sequence, as a host drives them.
TEST(ModuleEntry, EntryPointsAcrossTheLifeOfThePlugin)
{
    platform::ModuleHost host(quietOptions());
    QString error;
    ASSERT_TRUE(host.load(&error)) << error.toStdString();

    std::shared_ptr<IBaseInterface> out = std::make_shared<platform::LoggerStandIn>();
    EXPECT_FALSE(host.getInterface(out)) << "before initInterface";
    EXPECT_FALSE(out) << "the out-parameter is emptied";

    EXPECT_EQ(host.getInterfacePriority(), 1);
    InterfaceInfo info;
    info.tags = {"stale"};
    host.getInterfaceInfo(info);
    EXPECT_EQ(info.id, "0");
    EXPECT_EQ(info.uuid, "1feceb92-0680-11ed-9e7d-ffe5f92b68e5");
    EXPECT_EQ(info.name, "IApplicationBrisold");
    EXPECT_EQ(info.version, "v0.0.0");
    EXPECT_EQ(info.description, "Brisold gui application module");
    EXPECT_EQ(info.tags, std::vector<std::string>{"brisold-application"});

    host.initInterface();
    std::shared_ptr<IBaseInterface> first;
    ASSERT_TRUE(host.getInterface(first));
    host.initInterface();
    std::shared_ptr<IBaseInterface> second;
    ASSERT_TRUE(host.getInterface(second));
    EXPECT_EQ(first, second) << "a second initInterface creates nothing";
    EXPECT_EQ(first->interfaceInfo().uuid, interface_ids::kApplication);

    first.reset();
    second.reset();
    host.finiInterface();
    std::shared_ptr<IBaseInterface> after = std::make_shared<platform::LoggerStandIn>();
    EXPECT_FALSE(host.getInterface(after));
    EXPECT_FALSE(after);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ModuleEntry, HostWithoutTheChartEngineEndsTheStartAfterTheLogger)
{
    platform::HostOptions options = quietOptions();
    options.without = {"chart-engine"};
    platform::ModuleHost host(options);
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start());
    EXPECT_EQ(host.logger()->count("allInterfacesIsRegistered() Failed to load SDK"), 1);
    EXPECT_EQ(host.interfaceManager()->requestedIds(),
              (std::vector<std::string>{interface_ids::kLogger, interface_ids::kEventDispatcher,
                                        interface_ids::kChartEngine}));
    EXPECT_EQ(host.dispatcher()->subscriberCount(), 1u) << "connected and subscribed all the same";
    host.stop();
}

// Each registered module is announced to the module once it listens, not before.
TEST(ModuleEntry, HostAnnouncesEveryRegisteredModuleToTheSubscribedModule)
{
    platform::HostOptions options = quietOptions();
    options.without = {"chart-engine"};
    options.publishPluginReady = true;
    platform::ModuleHost host(options);
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start());
    ASSERT_TRUE(host.dispatcher()->flush());
    const int registered = static_cast<int>(host.interfaceManager()->modules().size());
    EXPECT_GT(registered, 0);
    EXPECT_EQ(host.dispatcher()->deliveredCount(46), registered);
    EXPECT_EQ(host.logger()->count("cast error"), 0);
    host.stop();
}

// A stand-in host only records the exit requests (reboot, power off, ...) it is sent.
TEST(ModuleEntry, HostRecordsEveryExitRequestAndKeepsRunning)
{
    platform::HostOptions options = quietOptions();
    options.without = {"chart-engine"};
    platform::ModuleHost host(options);
    ASSERT_TRUE(host.load());
    ASSERT_TRUE(host.start());
    host.dispatcher()->sendEvent(43, std::any(4), velmora::event_dispatch::EventIdentity::now());
    host.dispatcher()->sendEvent(43, std::any(2), velmora::event_dispatch::EventIdentity::now());
    host.dispatcher()->sendEvent(43, std::any(std::string("2")), velmora::event_dispatch::EventIdentity::now());
    ASSERT_TRUE(host.dispatcher()->flush());
    EXPECT_EQ(host.exitRequests(), (std::vector<int>{4, 2}));
    EXPECT_EQ(host.logger()->count("[Host] exit request 4"), 1);
    EXPECT_EQ(host.logger()->count("[Host] exit request 2"), 1);
    EXPECT_EQ(host.logger()->count("exit request with a payload that is no int"), 1);
    host.stop();
}

TEST(ModuleEntry, HostArguments)
{
    QString error;
    const auto options = platform::ModuleHost::parseArguments(
        {"ecs-host", "--without", "chart-engine", "--without", "radar", "--quit-after", "2.5", "--screenshot",
         "/tmp/x.png", "--config-root", "/tmp/root"},
        &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(options.without, (std::set<std::string>{"chart-engine", "radar"}));
    EXPECT_DOUBLE_EQ(options.quitAfterSeconds, 2.5);
    EXPECT_EQ(options.screenshot, "/tmp/x.png");
    EXPECT_EQ(options.configRoot, "/tmp/root");

    for (const QStringList& bad : {QStringList{"ecs-host", "--without", "nothing"}, QStringList{"ecs-host", "--quit-after"},
                                   QStringList{"ecs-host", "--quit-after", "soon"}, QStringList{"ecs-host", "--bogus"}}) {
        QString message;
        platform::ModuleHost::parseArguments(bad, &message);
        EXPECT_FALSE(message.isEmpty()) << bad.join(' ').toStdString();
    }
}

} // namespace
