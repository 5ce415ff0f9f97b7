#include <gtest/gtest.h>

#include <QSignalSpy>

#include "EcsPlugin.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "app/App.h"
#include "bam/AlertEventInfo.h"
#include "bridge/IBridgeModule.h"
#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/payloads/MobEvent.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "event_dispatch/payloads/RendezvousInfo.h"
#include "event_dispatch/payloads/StartVoyageResult.h"
#include "event_dispatch/payloads/Waterposts.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sensors/SensorConfig.h"
#include "sensors/SensorData.h"
#include "sync/ISynchronizationPlugin.h"

using velmora::event_dispatch::EventIdentity;
using velmora::logger::LOG;

namespace {

class EventRouterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh logger per test keeps line counts independent; it must be installed before the
        // first event is routed.
        logger = std::make_shared<platform::LoggerStandIn>();
        LOG::setLogger(logger);
    }
    // The static LOG would otherwise keep this test's logger after the fixture is gone.
    void TearDown() override { LOG::setLogger({}); }

    void route(int id, const std::any& payload, const std::string& sender = "test")
    {
        router.ProcessEvent(id, EventIdentity::now(sender), payload);
    }

    // Gives the text only when exactly one line was logged. With none it returns "0 lines", so a
    // search for the expected text fails and the failure message shows the count.
    std::string onlyLine() const
    {
        const auto lines = logger->lines();
        return lines.size() == 1 ? lines[0].text : std::to_string(lines.size()) + " lines";
    }

    std::shared_ptr<platform::LoggerStandIn> logger;
    velmora::ecs::EventProcessorEcs router;
};

// One row of the wrong-payload table. The message is the fragment expected directly after
// "ProcessEvent() "; severity is not looked at when message is null.
struct WrongPayload {
    int id;
    const char* message; // nullptr: dropped without a line
    velmora::logger::LogSeverity severity;
};

// Every routed id given a payload of another type: the line it logs, or none.
TEST_F(EventRouterTest, WrongPayloadTypes)
{
    using namespace velmora::logger;
    // Id 11 is the one row expecting DEBUG. The last three ids, 30, -50 and -100, stay silent,
    // unlike an unknown id, which logs a line of its own.
    const WrongPayload cases[] = {
        {6, nullptr, ERROR},
        {7, nullptr, ERROR},
        {8, nullptr, ERROR},
        {9, "cast error", ERROR},
        {10, "cast error", ERROR},
        {11, "Error: alert_changed cast error", DEBUG},
        {12, "cast error", ERROR},
        {13, "cast failed", ERROR},
        {14, "cast failed", ERROR},
        {16, "failed to cast event to BinaryFileData", ERROR},
        {17, "cast error", ERROR},
        {18, "failed to cast event to SensorWriteStatus", ERROR},
        {19, "cast failed", ERROR},
        {20, "cast error", ERROR},
        {22, "cast error", ERROR},
        {23, "failed to cast event to sensors_status_added", ERROR},
        {24, "failed to cast event to sensors_status_removed", ERROR},
        {36, "cast error", ERROR},
        {37, nullptr, ERROR},
        {38, "cast error", ERROR},
        {39, "cast error", ERROR},
        {41, nullptr, ERROR},
        {42, nullptr, ERROR},
        {46, "cast error", ERROR},
        {47, "cast error", ERROR},
        {52, nullptr, ERROR},
        {53, "cast error", ERROR},
        {55, "cast error", ERROR},
        {56, "cast error", ERROR},
        {57, "cast error", ERROR},
        {59, "cast error", ERROR},
        {60, "cast error", ERROR},
        {61, "Failed to cast event", ERROR},
        {65, "cast error", ERROR},
        {66, "cast error", ERROR},
        {69, nullptr, ERROR},
        {70, nullptr, ERROR},
        {73, nullptr, ERROR},
        {75, nullptr, ERROR},
        {30, nullptr, ERROR},
        {-50, nullptr, ERROR},
        {-100, nullptr, ERROR},
    };
    // A type no routed id expects.
    struct Foreign {
        int x = 0;
    };
    for (const auto& c : cases) {
        logger->clear();
        // std::any_cast matches the exact stored type, so a struct local to this test cannot be
        // unpacked as anything the router names.
        EXPECT_NO_THROW(route(c.id, std::any(Foreign{})));
        const auto lines = logger->lines();
        // The null case has to leave the loop body here, because appending a null char pointer to
        // a std::string below would be undefined behaviour.
        if (c.message == nullptr) {
            EXPECT_TRUE(lines.empty()) << "id " << c.id << ": " << onlyLine();
            continue;
        }
        // Fatal on purpose of indexing: lines[0] below needs one element. A mismatch therefore
        // ends the test, and later rows are not tried.
        ASSERT_EQ(lines.size(), 1u) << "id " << c.id;
        EXPECT_EQ(lines[0].severity, c.severity) << "id " << c.id;
        EXPECT_NE(lines[0].text.find(std::string("ProcessEvent() ") + c.message), std::string::npos)
            << "id " << c.id << ": " << lines[0].text;
    }
}

TEST_F(EventRouterTest, StrictUnpackNamesTheIdInItsLine)
{
    route(36, std::any(std::string("started")));
    EXPECT_NE(onlyLine().find("36"), std::string::npos) << onlyLine();
}

TEST_F(EventRouterTest, EmptyPayloadOfAStrictIdIsDroppedNotThrown)
{
    // An empty std::any holds no type at all, so every value cast from it fails just as a wrong
    // type does.
    EXPECT_NO_THROW(route(65, std::any()));
    EXPECT_NE(onlyLine().find("cast error"), std::string::npos);
}

TEST_F(EventRouterTest, UnroutedIdsAreLoggedWithTheirNumber)
{
    // 5 and 76 lie directly beside 6 and 75, the lowest and highest positive ids in the
    // wrong-payload table.
    for (int id : {99, -99, 0, 5, 76}) {
        logger->clear();
        route(id, std::any(1));
        EXPECT_NE(onlyLine().find("ProcessEvent() Unknown eventId: " + std::to_string(id)), std::string::npos)
            << onlyLine();
        // The check above is not fatal, so at(0) is used: it throws on an empty list where
        // operator[] would be undefined.
        EXPECT_EQ(logger->lines().at(0).severity, velmora::logger::ERROR);
    }
}

// Right payloads whose receivers are not there: dropped, with the two named lines only.
TEST_F(EventRouterTest, MissingReceivers)
{
    // The stored types must match exactly: 38 gets 7u because a plain 7 would be stored as int,
    // and 12 gets a std::string instead of a literal. For ids that log a cast error on a wrong
    // type, silence here also shows that the unpacking succeeded.
    const std::vector<std::pair<int, std::any>> silent{
        {6, Credentials{}},
        {7, std::vector<WaterPost>{}},
        {8, WaterMarkInfo{}},
        {9, WaterpostStatus::Broken},
        {10, true},
        {11, velmora::bam::AlertEventInfo{}},
        {12, std::string("$ECALF")},
        {14, velmora::sensors::SensorDataEvent{}},
        {16, velmora::sensors::SensorBinaryDataEvent{}},
        {18, velmora::sensors::SensorWriteStatus{}},
        {20, velmora::sensors::SensorConfig{}},
        {22, velmora::sensors::SensorInfo{}},
        {23, velmora::sensors::SensorTrouble{}},
        {24, velmora::sensors::SensorTrouble{}},
        {36, StartVoyageResult::VoyageStarted},
        {38, 7u},
        {39, RendezvousInfo{}},
        {47, QMap<int, QVariantMap>{}},
        {53, 5},
        {55, RadarSettingMsg{}},
        {57, RadarSettingMsg{}},
        {59, velmora::sync::SyncProcessStatusStruct{}},
        {60, std::string("PWR_PRESSED")},
        {61, BridgeEvent{}},
        {65, MobEvent{}},
        {66, velmora::sensors::SensorStatusEvent{}},
    };
    for (const auto& [id, payload] : silent) {
        logger->clear();
        EXPECT_NO_THROW(route(id, payload));
        EXPECT_TRUE(logger->lines().empty()) << "id " << id << ": " << onlyLine();
    }

    logger->clear();
    // Ids 13, 19 and 17 are kept out of the silent list because each must log one line naming the
    // null receiver.
    route(13, velmora::sensors::SwitchSensor{});
    EXPECT_NE(onlyLine().find("sensors is nullptr"), std::string::npos) << onlyLine();

    logger->clear();
    route(19, std::string("port up"));
    EXPECT_NE(onlyLine().find("gui is nullptr"), std::string::npos) << onlyLine();

    logger->clear();
    route(17, velmora::sensors::SensorDataDifferenceEvent{});
    EXPECT_NE(onlyLine().find("gui is nullptr"), std::string::npos) << onlyLine();
}

TEST_F(EventRouterTest, PluginReadyIsAnnouncedWithACopyOfTheDescriptor)
{
    auto* app = velmora::ecs::App::GetInstance();
    ASSERT_NE(app, nullptr);
    // The spy records only emissions made after its construction, so it has to exist before the
    // event is routed.
    QSignalSpy spy(app, &velmora::ecs::App::pluginReady);
    InterfaceInfo info{"7", "uuid-7", "IThing", "v1", "a thing", {"t"}};
    route(46, info);
    ASSERT_EQ(spy.count(), 1);
    // The first at(0) picks the emission, the second its first argument. The descriptor is read
    // back by value out of the QVariant; another argument type would give a default one with an
    // empty uuid.
    const auto received = spy.at(0).at(0).value<InterfaceInfo>();
    EXPECT_EQ(received.uuid, "uuid-7");
    EXPECT_EQ(received.tags, std::vector<std::string>{"t"});
}

TEST_F(EventRouterTest, AcceptedIds)
{
    const std::set<int> accepted{6,  7,  8,  9,  11, 12, 13, 14, 17, 19, 20, 22, 23, 24, 36,
                                 37, 39, 46, 47, 52, 53, 55, 56, 57, 59, 60, 70, 73, 75};
    // The sweep proves both directions: listed ids are accepted, and the others from -120 to 120,
    // negative ones included, are refused.
    for (int id = -120; id <= 120; ++id) {
        EXPECT_EQ(router.isEventAcceptable(id), accepted.count(id) == 1) << id;
    }
    // Routed, yet not asked for.
    for (int id : {10, 16, 18, 38, 41, 42, 61, 65, 66, 69}) {
        EXPECT_FALSE(router.isEventAcceptable(id)) << id;
    }
}

// Through the plug-in on the dispatcher's own thread: nothing thrown escapes into the dispatcher.
TEST_F(EventRouterTest, StrictCastFailuresNeverLeaveOnEvent)
{
    // The dispatcher writes to the same logger as the router, so both can be counted below.
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>(logger);
    auto plugin = std::make_shared<EcsPlugin>();
    dispatcher->subscribe(plugin, 1);
    for (int id : {9, 10, 36, 38, 53, 65, 66}) {
        // All seven ids report "cast error" for a wrong type, which gives the count of 7 below.
        // Ids 10, 38, 65 and 66 are not acceptable ones, yet injected events must reach the router
        // too.
        dispatcher->inject(id, std::any(std::string("wrong")));
    }
    // Delivery happens on another thread, so the counts mean nothing until the queue has been
    // worked off.
    ASSERT_TRUE(dispatcher->flush());
    EXPECT_EQ(logger->count("[Dispatcher]"), 0);
    EXPECT_EQ(logger->count("cast error"), 7);
    plugin.reset();
    // No event loop runs here, so objects released with deleteLater() would linger. Sending the
    // deferred deletions by hand, after the reset, destroys them within this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace
