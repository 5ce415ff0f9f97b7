#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>

#include <QStringList>
#include <QVector>

#include <memory>
#include <thread>

#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "host/InterfaceIds.h"
#include "radar/RadarRecords.h"
#include "radar/RadarStandIn.h"

using platform::DispatcherStandIn;
using platform::RadarStandIn;

namespace {

// Keys of single settings, as carried in RadarSettingMsg; radars() shows the same values under
// names such as "RangeNm".
constexpr int kRangeNm = 1053;
constexpr int kRangeUp = 1054;
constexpr int kRangeDown = 1055;
constexpr int kRangeUpEnabled = 1056;
constexpr int kRangeDownEnabled = 1057;
constexpr int kRangeNmId = 1059;
constexpr int kFilterGain = 1032;

// What the module would receive: every event the platform publishes, in delivery order.
class Receiver : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity&, const std::any& payload) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.emplace_back(id, payload);
        // Same index as in events, so a test can tell which thread delivered which event.
        threads.push_back(std::this_thread::get_id());
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int) const override { return true; }

    std::vector<RadarSettingMsg> settings(int id) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<RadarSettingMsg> out;
        for (const auto& event : events) {
            if (event.first == id) {
                // any_cast throws if an event of this id carries another payload, which fails the
                // test.
                out.push_back(std::any_cast<RadarSettingMsg>(event.second));
            }
        }
        return out;
    }
    int count(int id) const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(events.begin(), events.end(), [id](const auto& e) { return e.first == id; }));
    }
    mutable std::mutex mutex;
    std::vector<std::pair<int, std::any>> events;
    std::vector<std::thread::id> threads;
};

class RadarStandInTest : public ::testing::Test {
protected:
    // The receiver subscribes before the radar listens, so it gets whatever the radar publishes
    // from its first request on.
    void SetUp() override
    {
        dispatcher->subscribe(receiver, 1);
        radar->listen();
    }
    void send(int id, std::any payload)
    {
        dispatcher->sendEvent(id, std::move(payload), DispatcherStandIn::EventIdentity::now(""));
        // One flush hands the request to the radar, the other hands the radar's answers to the
        // receiver. After a single one a test might look too early.
        ASSERT_TRUE(dispatcher->flush());
        ASSERT_TRUE(dispatcher->flush());
    }

    // Declaration order matters: radar is built from dispatcher, which therefore has to stand
    // before it.
    std::shared_ptr<DispatcherStandIn> dispatcher = std::make_shared<DispatcherStandIn>();
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
    std::shared_ptr<RadarStandIn> radar = std::make_shared<RadarStandIn>(dispatcher);
};

TEST_F(RadarStandInTest, RecordsTrackerCallsInOrderWithTheirClickedPosition)
{
    EXPECT_EQ(radar->interfaceInfo().uuid, interface_ids::kRadar);
    // No number repeats within a click or at the same place in the other, so a swapped field shows
    // in the checks below: lat is first, lon second, scale sixth and radiusNm last.
    const ClickedPosInfo first{59.5, 10.25, 1.5, 45.0, 30.0, 25000.0, 0.1};
    const ClickedPosInfo second{59.6, 10.5, 2.0, 90.0, 75.0, 50000.0, 0.2};
    EXPECT_TRUE(radar->acquireTrackerTarget(-1, first));
    EXPECT_TRUE(radar->cancelTrackerTarget(-1, second));

    const auto calls = radar->trackerCalls();
    ASSERT_EQ(calls.size(), 2U);
    EXPECT_TRUE(calls[0].acquire);
    EXPECT_EQ(calls[0].radarId, -1);
    EXPECT_DOUBLE_EQ(calls[0].where.lat, 59.5);
    EXPECT_DOUBLE_EQ(calls[0].where.radiusNm, 0.1);
    EXPECT_FALSE(calls[1].acquire);
    EXPECT_DOUBLE_EQ(calls[1].where.lon, 10.5);
    EXPECT_DOUBLE_EQ(calls[1].where.scale, 50000.0);
    radar->clearTrackerCalls();
    EXPECT_TRUE(radar->trackerCalls().empty());

    // The tracker gets each click after it was recorded.
    std::vector<std::pair<bool, double>> tracked;
    // The tracker writes to tracked, a local, so no click may follow once this body has ended.
    radar->setTracker([&](bool acquire, const ClickedPosInfo& where) { tracked.emplace_back(acquire, where.lat); });
    radar->acquireTrackerTarget(-1, first);
    radar->cancelTrackerTarget(-1, second);
    ASSERT_EQ(tracked.size(), 2U);
    EXPECT_TRUE(tracked[0].first);
    EXPECT_DOUBLE_EQ(tracked[0].second, 59.5);
    EXPECT_FALSE(tracked[1].first);
    EXPECT_EQ(radar->trackerCalls().size(), 2U);
}

TEST_F(RadarStandInTest, FixtureHasOneRadarOfEachPanelFamily)
{
    const auto radars = RadarStandIn::fixture();
    // Key -1 holds what belongs to no single radar, such as the list of handler types. QMap sorts
    // its keys, so it comes first.
    ASSERT_EQ(radars.keys(), QList<int>({-1, 0, 1, 2, 3}));
    const int types[] = {0, 3, 5, 10};
    for (int id = 0; id < 4; ++id) {
        EXPECT_EQ(radars[id].value("RadarHandlerType").toInt(), types[id]);
        EXPECT_FALSE(radars[id].value("DisplayedName").toString().isEmpty());
        EXPECT_FALSE(radars[id].value("RangeNm_list").toStringList().isEmpty());
    }
    EXPECT_TRUE(radars[-1].value("RadarHandlerType_list").toStringList().contains("TALVO TKR-1007"));
    EXPECT_TRUE(radars[-1].value("TALVO_interference_rejection_list").toStringList().contains("IR_Off"));

    radar->publishAll();
    // A single flush is enough here: the map is published from this thread, and no request has to
    // be handled first.
    ASSERT_TRUE(dispatcher->flush());
    ASSERT_EQ(receiver->count(47), 1);
    using Map = QMap<int, QVariantMap>;
    // Map is an alias because the comma between the template arguments would split the macro's
    // arguments.
    EXPECT_EQ(std::any_cast<Map>(receiver->events[0].second), radar->radars());
    EXPECT_EQ(receiver->threads[0], dispatcher->deliveryThreadId());
}

TEST_F(RadarStandInTest, SettingsInEitherFormAreStoredAndAnswered)
{
    // A setting may come as a RadarSettingMsg or as nested pairs of radar, key and value; event 57
    // answers both in the first form.
    send(48, RadarSettingMsg{0, kFilterGain, 77});
    send(48, std::pair<int, std::pair<int, QVariant>>{1, {kFilterGain, 12}});
    const auto answers = receiver->settings(57);
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(answers[0].radarId, 0);
    EXPECT_EQ(answers[0].value.toInt(), 77);
    EXPECT_EQ(answers[1].radarId, 1);
    EXPECT_EQ(radar->radars()[1].value("FilterGain").toInt(), 12);
    ASSERT_EQ(radar->events().size(), 2U);
    EXPECT_EQ(radar->events()[1].key, kFilterGain);
}

TEST_F(RadarStandInTest, RangeStepsFollowTheRadarsList)
{
    // Demo: 0.25 .. 24 NM, at 3 NM (index 4).
    send(48, RadarSettingMsg{0, kRangeUp, QVariant()});
    auto radars = radar->radars();
    EXPECT_DOUBLE_EQ(radars[0].value("RangeNm").toDouble(), 6.0);
    EXPECT_EQ(radars[0].value("RangeNm_id").toInt(), 5);
    const auto answers = receiver->settings(57);
    // One step announces four values in this order: the range, its index, and whether a further
    // step up or down is possible.
    ASSERT_EQ(answers.size(), 4U);
    EXPECT_EQ(answers[0].key, kRangeNm);
    EXPECT_EQ(answers[1].key, kRangeNmId);
    EXPECT_EQ(answers[2].key, kRangeUpEnabled);
    EXPECT_EQ(answers[3].key, kRangeDownEnabled);

    // Index 0 is set directly, then a step down is asked for at the end of the list: the range
    // stays at 0.25 NM, and the flag for stepping down is off.
    send(48, RadarSettingMsg{0, kRangeNmId, 0});
    send(48, RadarSettingMsg{0, kRangeDown, QVariant()});
    radars = radar->radars();
    EXPECT_EQ(radars[0].value("RangeNm_id").toInt(), 0);
    EXPECT_DOUBLE_EQ(radars[0].value("RangeNm").toDouble(), 0.25);
    EXPECT_FALSE(radars[0].value("RangeDownEnabled").toBool());
    EXPECT_TRUE(radars[0].value("RangeUpEnabled").toBool());
}

TEST_F(RadarStandInTest, AddingAndRemovingARadarAnnouncesTheWholeMap)
{
    // The payload of 50 is the handler type, here 3. The new radar takes id 4, after 0 to 3, and
    // its name ends in that id. The payload of 51 is a radar id.
    send(50, 3);
    ASSERT_EQ(receiver->count(56), 1);
    auto radars = radar->radars();
    ASSERT_TRUE(radars.contains(4));
    EXPECT_EQ(radars[4].value("RadarHandlerType").toInt(), 3);
    EXPECT_EQ(radars[4].value("DisplayedName").toString(), "RPU 1.3 4");
    send(51, 1);
    EXPECT_EQ(receiver->count(56), 2);
    EXPECT_FALSE(radar->radars().contains(1));
}

// The current radar and its overlay outlive the radar module, as on a console restarted in
// radar mode; a current radar that is gone by then is not taken back.
TEST_F(RadarStandInTest, TheCurrentRadarAndItsOverlayAreKeptAcrossARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The directory "radar" does not exist yet, so saving has to create it.
    const std::filesystem::path file = dir.filePath("radar/settings.json").toStdString();
    radar->setStateFile(file);
    // Radar -1 stands for the settings common to the radars: true comes back below as OverlayOn
    // and 2 as RadarCurrentId.
    send(48, RadarSettingMsg{-1, 1002, true});
    send(48, RadarSettingMsg{-1, 1006, 2});
    send(48, RadarSettingMsg{2, kFilterGain, 40});
    ASSERT_TRUE(std::filesystem::exists(file));

    auto restarted = std::make_shared<RadarStandIn>(dispatcher);
    EXPECT_FALSE(restarted->radars()[-1].contains("RadarCurrentId"));
    restarted->setStateFile(file);
    auto global = restarted->radars()[-1];
    EXPECT_EQ(global.value("RadarCurrentId").toInt(), 2);
    EXPECT_TRUE(global.value("OverlayOn").toBool());
    // Only those two: the radars' own settings start from the module's defaults.
    EXPECT_NE(restarted->radars()[2].value("FilterGain").toInt(), 40);

    // The current radar removed: the next start has none, and its overlay is off.
    send(51, 2);
    // Only the first radar listens, so it handled the removal; this one can know of it through the
    // file alone.
    auto again = std::make_shared<RadarStandIn>(dispatcher);
    again->setStateFile(file);
    EXPECT_FALSE(again->radars()[-1].contains("RadarCurrentId"));
    EXPECT_FALSE(again->radars()[-1].value("OverlayOn").toBool());
}

TEST_F(RadarStandInTest, MonitoringValuesOnEachTick)
{
    radar->tick();
    ASSERT_TRUE(dispatcher->flush());
    const auto infos = receiver->settings(55);
    // Seven values for each of the four radars.
    ASSERT_EQ(infos.size(), 28U);
    const RadarSettingMsg* video = nullptr;
    const RadarSettingMsg* rpu = nullptr;
    for (const auto& info : infos) {
        if (info.radarId == 1 && info.key == 1046) {
            video = &info;
        }
        if (info.radarId == 1 && info.key == 1248) {
            rpu = &info;
        }
    }
    ASSERT_NE(video, nullptr);
    const QVariantMap report = video->value.toMap();
    // value<> gives an empty vector for a wrong type, so canConvert is asked first to tell the two
    // failures apart.
    ASSERT_TRUE(report.value("Channel").canConvert<QVector<MonitoringRecord>>());
    EXPECT_FALSE(report.value("Channel").value<QVector<MonitoringRecord>>().isEmpty());
    EXPECT_TRUE(report.value("Antenna").toMap().value("Rotation").canConvert<QVector<MonitoringRecord>>());
    ASSERT_NE(rpu, nullptr);
    EXPECT_EQ(rpu->value.toList().size(), 4 * 256);
    for (const QVariant& sample : rpu->value.toList()) {
        ASSERT_GE(sample.toInt(), 0);
        ASSERT_LE(sample.toInt(), 255);
    }

    // emitInfo sends a single value on event 55 as well, behind the 28 of the tick, so it is the
    // last one received.
    radar->emitInfo(2, kRangeNm, 0.75);
    ASSERT_TRUE(dispatcher->flush());
    EXPECT_DOUBLE_EQ(receiver->settings(55).back().value.toDouble(), 0.75);
}

} // namespace
