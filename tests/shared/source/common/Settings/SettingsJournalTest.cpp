#include <QDateTime>
#include <QDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/EchoSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "Settings/TargetsSettings.h"
#include "Settings/VesselSettings.h"
#include "SettingsRootFixture.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::CommonData;
using velmora::ecs::settings::EchoSettings;
using velmora::ecs::settings::EcsSettings;
using velmora::ecs::settings::GroundingCheckSettings;
using velmora::ecs::settings::Settings;
using velmora::ecs::settings::SettingsJournal;
using velmora::ecs::settings::TargetsSettings;
using velmora::ecs::settings::VesselSettings;
using velmora::sensors::SensorConfig;

namespace {

// One hour east of UTC, without daylight saving: local midnight is 23:00 UTC.
const QTimeZone kZone(3600);

// Local times are built in kZone, not in the machine's own zone, so the expected instants are the
// same wherever the tests run.
QDateTime local(int year, int month, int day, int hour, int minute, int second)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), kZone);
}

// Runs the settings with a logbook the test can read. A test owns the time: a record that is due
// appears once clock.advance() has moved past its moment, so counts taken between two advances are
// exact.
class SettingsJournalTest : public ecs_test::SettingsRootFixture {
protected:
    // Starts at mid-morning, 14 hours before the next daily record, so the short advances in these
    // tests meet the start-up and change records alone.
    SettingsJournalTest() : SettingsJournalTest(local(2026, 5, 14, 10, 0, 0)) {}
    explicit SettingsJournalTest(const QDateTime& start) : SettingsRootFixture(start), startTime(start)
    {
        logbook = std::make_shared<platform::LogbookStandIn>(env.directory() + "logbook");
        // The logbook is attached before the settings start, so it is in place when the start-up
        // record falls due five seconds later.
        modules.App()->setLogBook(logbook);
        EXPECT_TRUE(startSettings());
    }
    ~SettingsJournalTest() override
    {
        // The settings, and the journal reached through them, are released while the logbook is
        // still attached; then the application lets go of the logbook, so it does not carry over
        // into the next test.
        settings.reset();
        modules.App()->setLogBook({});
    }

    // Returns the records of one type in the logbook's order, cast to the class that has the
    // settings fields. A record of another class would stay in the list as a null pointer, so the
    // size still equals the number written.
    std::vector<std::shared_ptr<LogRecordSettingsAll>> records(LogRecordType type) const
    {
        std::vector<std::shared_ptr<LogRecordSettingsAll>> out;
        for (const auto& record : logbook->records(type)) {
            out.push_back(std::dynamic_pointer_cast<LogRecordSettingsAll>(record));
        }
        return out;
    }
    size_t actualCount() const { return logbook->records(LogRecordType::SettingsActual).size(); }
    size_t changedCount() const { return logbook->records(LogRecordType::SettingsChanged).size(); }
    // Milliseconds since the epoch, `ms` after the test's start.
    uint64_t at(int64_t ms) const { return static_cast<uint64_t>(startTime.toMSecsSinceEpoch() + ms); }
    // Valid from the start of the settings until the destructor releases them; there is no null
    // check here.
    SettingsJournal& journal() { return *settings->journal(); }

    // Fixed at construction, so at() keeps measuring from the start of the test however far the
    // clock has moved.
    const QDateTime startTime;
    // Shared with the application. The fixture's own reference keeps the records readable after a
    // test detaches the logbook, and lets the test attach the same one again.
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

// Checks both sides of the limit: nothing at 4999 ms, one record at 5000 ms.
TEST_F(SettingsJournalTest, StartUpRecordComesFiveSecondsAfterStart)
{
    clock.advance(4999);
    EXPECT_EQ(actualCount(), 0u);

    clock.advance(1);
    const auto actual = records(LogRecordType::SettingsActual);
    ASSERT_EQ(actual.size(), 1u);
    EXPECT_EQ(actual[0]->type, LogRecordType::SettingsActual);
    EXPECT_EQ(actual[0]->time, at(5000));
    // The offset is in minutes: kZone is 3600 seconds east, which gives 60.
    EXPECT_EQ(actual[0]->timeZoneOffset, 60);
    EXPECT_EQ(changedCount(), 0u);
    EXPECT_TRUE(env.log().contains("Actual settings writed"));
}

// Each change restarts the five-second wait. Ten changes one second apart, at 5 s to 14 s,
// therefore never let it run out, and the single record carries the last value, 5.0 + 9 * 0.1 =
// 5.9.
TEST_F(SettingsJournalTest, BurstOfChangesGivesOneRecordFiveSecondsAfterTheLast)
{
    // Gets the start-up record out of the way; changes made earlier would not be journaled.
    clock.advance(5000);
    VesselSettings* vessel = settings->vesselSettings();
    for (int i = 0; i < 10; ++i) {
        vessel->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 5.0 + i * 0.1);
        clock.advance(1000);
    }
    // The last change was at 14 s; its record is due at 19 s.
    clock.advance(3999);
    // The clock stands at 18.999 s: the loop left it at 15 s, one second after the last change.
    EXPECT_EQ(changedCount(), 0u);
    EXPECT_TRUE(journal().changeRecordPending());

    clock.advance(1);
    const auto changed = records(LogRecordType::SettingsChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->time, at(19000));
    ASSERT_TRUE(changed[0]->currentDraught.has_value());
    EXPECT_DOUBLE_EQ(*changed[0]->currentDraught, 5.9);
    EXPECT_FALSE(journal().changeRecordPending());

    // A further minute without changes shows that the wait runs out once and does not repeat.
    clock.advance(60000);
    EXPECT_EQ(changedCount(), 1u);
}

// The slot writes one record; the record of a change burst still waiting comes at its time.
TEST_F(SettingsJournalTest, AChangeRecordWrittenDirectlyLeavesThePendingOneInPlace)
{
    // The change comes at 5 s, the direct call at 6 s. The direct call neither cancels nor
    // restarts the wait, so the second record is due at 5 + 5 = 10 s and not at 11 s.
    clock.advance(5000);
    settings->vesselSettings()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 6.5);
    clock.advance(1000);
    journal().onSettingsChanged();
    EXPECT_EQ(changedCount(), 1u);
    EXPECT_TRUE(journal().changeRecordPending());
    clock.advance(4000);
    const auto changed = records(LogRecordType::SettingsChanged);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[1]->time, at(10000));
    EXPECT_FALSE(journal().changeRecordPending());
}

// Both changes are made at 0 s. Advancing to 20 s leaves ample time for a delayed change record,
// yet the start-up record is the only one written.
TEST_F(SettingsJournalTest, ChangesBeforeTheStartUpRecordGiveNone)
{
    settings->vesselSettings()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 7.5);
    settings->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    clock.advance(20000);
    EXPECT_EQ(changedCount(), 0u);
    EXPECT_EQ(actualCount(), 1u);
}

// The cases run one after another on the same settings, so each compares the count before and
// after its own change instead of expecting a total.
TEST_F(SettingsJournalTest, OnlyRelevantKeysLeadToAChangeRecord)
{
    clock.advance(5000);
    struct Case {
        const char* name;
        std::function<void(Settings&)> change;
        // True when the change must give exactly one change record, false when it must give none.
        bool recorded;
    };
    const std::vector<Case> cases{
        {"maximum draught", [](Settings& s) { s.vesselSettings()->setSetting(VesselSettings::VESSEL_DRAUGHT_MAX, 9.0); },
         false},
        {"ship name", [](Settings& s) { s.vesselSettings()->setSetting(VesselSettings::SHIP_NAME, "Aurora"); }, false},
        {"distance unit", [](Settings& s) { s.ecsSettings()->setSetting(EcsSettings::UNITS_DISTANCE, 1); }, false},
        {"CPA", [](Settings& s) { s.targetsSettings()->setSetting(TargetsSettings::AIS_CPA, 1.5); }, false},
        {"grounding alert priority",
         [](Settings& s) { s.groundingCheckSettings()->setSetting(GroundingCheckSettings::ALERT_PRIORITY, 2); }, false},
        {"current echo sounder",
         [](Settings& s) { s.echoSettings()->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "echo-2"); }, false},
        {"CCRP to bow", [](Settings& s) { s.vesselSettings()->setSetting(VesselSettings::VESSEL_CCRP_A, 12.0); },
         true},
        {"palette", [](Settings& s) { s.ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 1); }, true},
        {"motion mode", [](Settings& s) { s.ecsSettings()->setSetting(EcsSettings::MOTION_MODE, 1); }, true},
        {"AIS shown", [](Settings& s) { s.targetsSettings()->setSetting(TargetsSettings::AIS_SHOW, false); }, true},
        {"activation radius",
         [](Settings& s) { s.targetsSettings()->setSetting(TargetsSettings::AIS_AUTOACTIVATION_RADIUS, 4.0); }, true},
        {"deep contour", [](Settings& s) { s.chartSettings()->setSetting(ChartSettings::DEEP_CONTOUR, 12.0); }, false},
        {"grid", [](Settings& s) { s.chartSettings()->setSetting(ChartSettings::LAT_LON_GRID, true); }, false},
        {"safety contour", [](Settings& s) { s.chartSettings()->setSetting(ChartSettings::SAFETY_CONTOUR, 8.0); },
         true},
        {"viewing date type",
         [](Settings& s) { s.chartSettings()->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 1); }, true},
        {"CATZOC value",
         [](Settings& s) {
             s.groundingCheckSettings()->setSetting(GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE, 3);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = changedCount();
        c.change(*settings);
        // Waiting the full delay lets a pending record be written within its own case; otherwise
        // it would be counted in the next one.
        clock.advance(SettingsJournal::kChangeDelayMs);
        EXPECT_EQ(changedCount() - before, c.recorded ? 1u : 0u);
    }
}

// Fills a record directly from the settings, without clock or logbook, and checks the conversions
// between the units of the settings and those of the record.
TEST_F(SettingsJournalTest, SnapshotCarriesTheSettingsInTheirUnits)
{
    settings->vesselSettings()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 6.25);
    settings->vesselSettings()->setSetting(VesselSettings::VESSEL_CCRP_C, 4.5);
    settings->groundingCheckSettings()->setSetting(GroundingCheckSettings::DISTANCE_LENGTH_VALUE, 2.0);
    settings->groundingCheckSettings()->setSetting(GroundingCheckSettings::DISTANCE_TIME_VALUE, 6.5);
    settings->groundingCheckSettings()->setSetting(GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT, true);
    settings->groundingCheckSettings()->setSetting(GroundingCheckSettings::ALERT_CATZOC_MANUAL_INPUT_VALUE, 4);
    settings->targetsSettings()->setSetting(TargetsSettings::AIS_AUTOACTIVATION_RADIUS, 10.0);
    settings->ecsSettings()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    settings->ecsSettings()->setSetting(EcsSettings::CHART_ORIENTATION, 3);
    settings->ecsSettings()->setSetting(EcsSettings::MOTION_MODE, 0);
    // The scale is taken from the "main" entry; "overview" has a very different value, so a mix-up
    // would show.
    settings->commonData()->setCommonData(CommonData::SCENES_SCALES,
                                          QVariantMap{{"main", 25000.7}, {"overview", 700000.0}});
    settings->echoSettings()->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "echo-1");
    // The offset comes from the parameters of the current echo sounder, so "echo-1" is both
    // selected and given its "ze" value.
    settings->echoSettings()->modifyParameters("echo-1", QVariantMap{{"ze", 1.75}});
    settings->chartSettings()->setSetting(ChartSettings::SCAMIN, true);
    settings->chartSettings()->setSetting(ChartSettings::CHART_OBJECTS_VIEW_TYPE, 2);

    LogRecordSettingsActual record;
    journal().getCurrentSettings(&record);

    // Comparing an optional with a plain value fails when it is empty, so these lines need no
    // check beforehand. Where the value is dereferenced for EXPECT_DOUBLE_EQ, an ASSERT comes
    // first.
    EXPECT_EQ(record.currentDraught, 6.25);
    EXPECT_EQ(record.ccrpToPort, 4.5);
    ASSERT_TRUE(record.hazardDetectionDistance.has_value());
    EXPECT_DOUBLE_EQ(*record.hazardDetectionDistance, 3.704); // 2 NM of exactly 1.852 km
    // Minutes become seconds: 6.5 * 60 = 390.
    EXPECT_EQ(record.hazardDetectionTime, 390);
    EXPECT_EQ(record.catzocInputMode, 'm');
    EXPECT_EQ(record.catzocValue, 4.0);
    ASSERT_TRUE(record.targetActivationDistance.has_value());
    // Nautical miles become kilometres: 10 * 1.852 = 18.52.
    EXPECT_DOUBLE_EQ(*record.targetActivationDistance, 18.52);
    EXPECT_EQ(record.palette, 2);
    EXPECT_EQ(record.orientation, 3);
    // The flag is the reverse of what the number suggests: MOTION_MODE 0 gives true motion.
    EXPECT_EQ(record.trueMotion, true);
    EXPECT_EQ(record.sound, true);
    // The fraction is cut off, not rounded: 25000.7 gives 25000.
    EXPECT_EQ(record.scale, 25000);
    EXPECT_EQ(record.transducerOffsetCwl, 1.75);
    // Taking a snapshot also stores the offset as the last known one, and later echo sounder
    // changes are compared with it.
    EXPECT_EQ(journal().lastTransducerOffset(), 1.75);
    EXPECT_EQ(record.radarImage, false);
    EXPECT_EQ(record.rmsInputMode, 'm');
    EXPECT_EQ(record.scamin, true);
    EXPECT_EQ(record.conditionalTime, true);
    // Without a GUI root the display groups are left out, and without the under-keel-clearance
    // manager the safety values.
    EXPECT_FALSE(record.excludedDisplayGroups.has_value());
    EXPECT_TRUE(env.log().contains("gui is nullptr"));
    EXPECT_FALSE(record.safetyContour.has_value());
    EXPECT_TRUE(env.log().contains("ukc manager is nullptr"));
    // Never set by this module, or waiting for their subsystems.
    EXPECT_FALSE(record.riverMode.has_value());
    EXPECT_FALSE(record.activatedRoute.has_value());
    EXPECT_FALSE(record.prohibitedAreasDistance.has_value());
    EXPECT_FALSE(record.gps1Along.has_value());
}

// A missing source leaves its field empty instead of giving zero or a substitute. With automatic
// CATZOC input there is no value, and without a "main" scale the "overview" scale of 90000 is not
// used.
TEST_F(SettingsJournalTest, AbsentSourcesLeaveTheirFieldsAbsent)
{
    settings->groundingCheckSettings()->setSetting(GroundingCheckSettings::ALERT_USE_CATZOC_MANUAL_INPUT, false);
    settings->commonData()->setCommonData(CommonData::SCENES_SCALES, QVariantMap{{"overview", 90000.0}});

    LogRecordSettingsChanged record;
    journal().getCurrentSettings(&record);
    EXPECT_EQ(record.catzocInputMode, 'a');
    EXPECT_FALSE(record.catzocValue.has_value());
    EXPECT_FALSE(record.scale.has_value());

    journal().getCurrentSettings(nullptr); // harmless
}

// Metres go in and metres come out: 500 stays 500, unlike the hazard distance of the snapshot,
// which is in kilometres. The wide route name is stored as a narrow string.
TEST_F(SettingsJournalTest, VoyageDistanceIsKeptInMetres)
{
    LogRecordSettings record;
    SettingsJournal::fillVoyage(record, L"Тарне – Лармут", 500);
    ASSERT_TRUE(record.prohibitedAreasDistance.has_value());
    EXPECT_DOUBLE_EQ(*record.prohibitedAreasDistance, 500.0);
    EXPECT_EQ(record.activatedRoute, std::string("Тарне – Лармут"));

    // Filling the same record again replaces the distance; 9260 m is 5 NM.
    SettingsJournal::fillVoyage(record, L"", 9260);
    EXPECT_DOUBLE_EQ(*record.prohibitedAreasDistance, 9260.0);
}

// A change of the echo sounder parameters counts when it gives an offset that differs from the
// last one recorded. The steps share that last offset, so their order matters.
TEST_F(SettingsJournalTest, EchoOffsetChangeLeadsToARecordOnlyWhenTheOffsetChanges)
{
    EchoSettings* echo = settings->echoSettings();
    echo->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "echo-1");
    echo->modifyParameters("echo-1", QVariantMap{{"ze", 0.5}, {"zk", 1.0}});
    clock.advance(5000); // the start-up record takes 0.5 as the last offset
    ASSERT_EQ(journal().lastTransducerOffset(), 0.5);

    // "zk" changes while "ze" stays 0.5, so the offset is the same and no record follows.
    echo->modifyParameters("echo-1", QVariantMap{{"ze", 0.5}, {"zk", 2.0}});
    clock.advance(SettingsJournal::kChangeDelayMs);
    EXPECT_EQ(changedCount(), 0u);

    // With the parameters removed there is no offset to compare, and this gives no record either.
    echo->setSetting(EchoSettings::ECHOSOUNDERS_PARAMS, QVariantMap{});
    clock.advance(SettingsJournal::kChangeDelayMs);
    EXPECT_EQ(changedCount(), 0u);

    // 0.8 differs from the 0.5 of the start-up record, so this change is recorded.
    echo->modifyParameters("echo-1", QVariantMap{{"ze", 0.8}});
    clock.advance(SettingsJournal::kChangeDelayMs);
    const auto changed = records(LogRecordType::SettingsChanged);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->transducerOffsetCwl, 0.8);
}

TEST_F(SettingsJournalTest, ChangeMadeOnAnotherThreadReachesTheJournalOnItsOwn)
{
    clock.advance(5000);
    EchoSettings* echo = settings->echoSettings();
    echo->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, "echo-1");
    std::thread sensorThread([echo] { echo->modifyParameters("echo-1", QVariantMap{{"ze", 2.5}}); });
    sensorThread.join();
    // After join() the change is made, but its notice may still be on its way to the journal's
    // thread. Advancing the clock before the wait has begun would move the time with nothing
    // pending, and no record would come.
    ASSERT_TRUE(ecs_test::waitUntil([this] { return journal().changeRecordPending(); }));
    clock.advance(SettingsJournal::kChangeDelayMs);
    ASSERT_EQ(changedCount(), 1u);
    EXPECT_EQ(records(LogRecordType::SettingsChanged)[0]->transducerOffsetCwl, 2.5);
}

// The overlay counts as shown when the layer is on and a radar is selected, both saved under radar
// id -1. A record follows when that combined state flips, not at every saved key.
TEST_F(SettingsJournalTest, RadarOverlayCountsOnlyWhenShownChanges)
{
    clock.advance(5000);
    struct Step {
        int radarId;
        int key;
        QVariant value;
        bool recorded;
    };
    // Each step builds on the state left by those before it, so they cannot be reordered. The
    // state is hidden after the first two, shown from the third to the fifth, and hidden again
    // after the last.
    const std::vector<Step> steps{
        {-1, 1002, true, false},   // layer on, but no radar selected yet
        {3, 1006, 2, false},       // one radar's own setting
        {-1, 1006, 2, true},       // a radar is selected: the overlay shows
        {-1, 1006, 4, false},      // another radar: still shown
        {-1, 1010, false, false},  // not an overlay key
        {-1, 1002, QVariant(), true}, // null: the layer counts as off
    };
    bool shown = false;
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        const size_t before = changedCount();
        journal().onRadarSettingSaved(steps[i].radarId, steps[i].key, steps[i].value);
        clock.advance(SettingsJournal::kChangeDelayMs);
        EXPECT_EQ(changedCount() - before, steps[i].recorded ? 1u : 0u);
        if (steps[i].recorded) {
            // Each recorded step flips the expected state, so the first record must say true and
            // the second false.
            shown = !shown;
            EXPECT_EQ(records(LogRecordType::SettingsChanged).back()->radarImage, shown);
        }
    }
}

// The refusal applies to one insert. The lost start-up record is not written later: after the
// direct call the logbook holds one record, not two.
TEST_F(SettingsJournalTest, RefusedRecordIsLoggedAndTheNextOneStillComes)
{
    logbook->failNext(platform::LogbookStandIn::Operation::InsertSettingsActualRecord);
    clock.advance(5000);
    EXPECT_EQ(actualCount(), 0u);
    EXPECT_TRUE(env.log().contains("Cannot write actual settings"));

    journal().onPlannedSettingsLogging();
    EXPECT_EQ(actualCount(), 1u);
}

// A missing logbook is not a failed write: when the start-up record falls due, neither the success
// message nor the failure message is logged.
TEST_F(SettingsJournalTest, WithoutLogbookNothingIsWrittenOrLogged)
{
    modules.App()->setLogBook({});
    clock.advance(5000);
    EXPECT_FALSE(env.log().contains("Actual settings writed"));
    EXPECT_FALSE(env.log().contains("Cannot write actual settings"));
    modules.App()->setLogBook(logbook);
    EXPECT_EQ(actualCount(), 0u);
}

// Starts two seconds before local midnight, so five seconds of simulated time reach the first
// daily record. The start time goes through the base constructor, and at() counts from it.
class SettingsJournalNearMidnightTest : public SettingsJournalTest {
protected:
    SettingsJournalNearMidnightTest() : SettingsJournalTest(local(2026, 5, 14, 23, 59, 58)) {}
};

// The two records of the first night have the same time but separate causes. The next one comes
// exactly 24 hours later: nothing one millisecond before, a third record at the full day.
TEST_F(SettingsJournalNearMidnightTest, DailyRecordComesAtThreeSecondsPastLocalMidnight)
{
    // Started at 23:59:58: the start-up record and the first daily record both fall at 00:00:03.
    clock.advance(5000);
    auto actual = records(LogRecordType::SettingsActual);
    ASSERT_EQ(actual.size(), 2u);
    const uint64_t firstDaily = static_cast<uint64_t>(local(2026, 5, 15, 0, 0, 3).toMSecsSinceEpoch());
    EXPECT_EQ(actual[0]->time, firstDaily);
    EXPECT_EQ(actual[1]->time, firstDaily);

    clock.advance(24LL * 3600 * 1000 - 1);
    EXPECT_EQ(actualCount(), 2u);
    clock.advance(1);
    actual = records(LogRecordType::SettingsActual);
    ASSERT_EQ(actual.size(), 3u);
    EXPECT_EQ(actual[2]->time, static_cast<uint64_t>(local(2026, 5, 16, 0, 0, 3).toMSecsSinceEpoch()));
}

// Setting the clock does not shorten or lengthen the interval already running. The shift therefore
// moves one daily record, and the interval computed after it leads back to the usual time.
TEST_F(SettingsJournalNearMidnightTest, ClockChangeIsAbsorbedAtTheNextDailyRecord)
{
    clock.advance(5000); // 00:00:03, both records of the first night
    // The clock is put two hours ahead; the timer still runs out a day later, at 02:00:03.
    clock.setNow(clock.now().addSecs(2 * 3600));
    clock.advance(24LL * 3600 * 1000);
    ASSERT_EQ(actualCount(), 3u);
    // 00:00:03 on the 15th plus two hours of shift plus 24 hours of waiting is 02:00:03 on the
    // 16th.
    EXPECT_EQ(clock.now(), local(2026, 5, 16, 2, 0, 3));
    // From there it aims at 00:00:03 again.
    EXPECT_EQ(clock.msecsToNextTimer(), 22LL * 3600 * 1000);
}

// The target is on the next calendar day even if today's 00:00:03 is still ahead: at 00:00:00 the
// answer is 24 hours and 3 seconds, not 3 seconds. At exactly 00:00:03 it is a full day and not
// zero, so a timer restarted at the moment of the record does not fire again at once.
TEST(SettingsJournalDailyTest, IntervalReachesTheNextThreeSecondsPastMidnight)
{
    struct Case {
        QTime now;
        qint64 expectedMs;
    };
    const std::vector<Case> cases{
        {QTime(0, 0, 0), 24LL * 3600 * 1000 + 3000},
        {QTime(0, 0, 3), 24LL * 3600 * 1000},
        {QTime(12, 0, 0), 12LL * 3600 * 1000 + 3000},
        {QTime(23, 59, 58), 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.toString().toStdString());
        EXPECT_EQ(SettingsJournal::msecsToNextDailyRecord(QDateTime(QDate(2026, 5, 14), c.now, kZone)), c.expectedMs);
    }
}

// The interval is the real time between two local times, so a fixed 24 hours would be an hour off
// on the days the clocks change.
TEST(SettingsJournalDailyTest, DaylightSavingDayStillEndsAtThreeSecondsPastMidnight)
{
    const QByteArray zoneId("Europe/Berlin");
    // Named zones depend on the time-zone data of the machine; without it the test is skipped
    // instead of failing.
    if (!QTimeZone::isTimeZoneIdAvailable(zoneId)) {
        GTEST_SKIP() << "no time-zone data for " << zoneId.constData();
    }
    const QTimeZone berlin(zoneId);
    // Clocks go forward on 29 March 2026: that day has 23 hours, and 25 October 2026 has 25.
    EXPECT_EQ(SettingsJournal::msecsToNextDailyRecord(QDateTime(QDate(2026, 3, 29), QTime(0, 0, 3), berlin)),
              23LL * 3600 * 1000);
    EXPECT_EQ(SettingsJournal::msecsToNextDailyRecord(QDateTime(QDate(2026, 10, 25), QTime(0, 0, 3), berlin)),
              25LL * 3600 * 1000);
}

// Sets just the fields that the choice and the positions depend on; the rest of the configuration
// keeps its defaults. In the record x becomes the "along" value and y the "across" value.
SensorConfig sensor(velmora::sensors::SensorType type, bool enabled, uint64_t priority, float x, float y)
{
    SensorConfig config;
    config.type = type;
    config.enabled = enabled;
    config.priority = priority;
    config.posX = x;
    config.posY = y;
    return config;
}

// Within one sensor type, enabled sensors come before disabled ones, and then the lower priority
// number comes first.
TEST(SettingsJournalSensorsTest, ActiveSensorsFirstThenByPriority)
{
    using velmora::sensors::ARPA;
    using velmora::sensors::Echo;
    using velmora::sensors::Heading;
    using velmora::sensors::Position;
    LogRecordSettings record;
    // Of the three positions, the enabled ones with priority 1 and 5 become the first and second
    // GPS. The disabled one has the lowest number, 0, but sorts last and finds no place. The
    // heading sensor has no field here and must not disturb the others.
    SettingsJournal::fillSensorPositions(record, {
                                                     sensor(Position, false, 0, 9.0f, 9.0f),
                                                     sensor(Position, true, 5, 2.0f, -1.5f),
                                                     sensor(Position, true, 1, 1.0f, 0.5f),
                                                     sensor(Heading, true, 0, 7.0f, 7.0f),
                                                     sensor(ARPA, true, 3, 3.25f, 0.0f),
                                                     sensor(Echo, false, 2, -4.0f, 0.25f),
                                                 });
    EXPECT_EQ(record.gps1Along, 1.0);
    EXPECT_EQ(record.gps1Across, 0.5);
    EXPECT_EQ(record.gps2Along, 2.0);
    EXPECT_EQ(record.gps2Across, -1.5);
    EXPECT_EQ(record.radar1Along, 3.25);
    // A single radar fills the first pair and leaves the second one empty, not zero.
    EXPECT_FALSE(record.radar2Along.has_value());
    EXPECT_FALSE(record.radar2Across.has_value());
    // A disabled sensor is still used when its type has no enabled one.
    EXPECT_EQ(record.transducerAlong, -4.0);
    EXPECT_EQ(record.transducerAcross, 0.25);
}

// Builds one node with its whole subtree, so the nested calls in the tests have the shape of the
// tree itself.
DisplayGroup group(const wchar_t* key, bool visible, std::vector<DisplayGroup> children = {})
{
    DisplayGroup g;
    g.key = key;
    g.visible = visible;
    g.children = std::move(children);
    return g;
}

// Puts the groups under a visible root without a key. The root is a container: its own entry must
// not show up in the results.
DisplayGroupsTree tree(std::vector<DisplayGroup> roots)
{
    DisplayGroupsTree t;
    t.root.visible = true;
    t.root.children = std::move(roots);
    return t;
}

// A parent comes before its children, and a branch is finished before the next one begins.
// Visibility does not filter here: "a.1" is hidden, yet both it and its child "a.1.x" are listed.
TEST(SettingsJournalDisplayGroupsTest, TreesFlattenInPreOrderWithoutTheirRoots)
{
    std::vector<DisplayGroup> flat;
    const DisplayGroupsTree t =
        tree({group(L"a", true, {group(L"a.1", false, {group(L"a.1.x", true)}), group(L"a.2", true)}), group(L"b", false)});
    SettingsJournal::treeToVec(t.root, flat, true);
    std::vector<std::wstring> keys;
    for (const DisplayGroup& g : flat) {
        keys.push_back(g.key);
        // The flat entries drop their children, so no group appears a second time inside its
        // parent.
        EXPECT_TRUE(g.children.empty());
    }
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"a", L"a.1", L"a.1.x", L"a.2", L"b"}));
}

// Hidden groups of the first and fourth tree are excluded, visible groups of the second are added.
// The third tree counts for neither: "texts.1" is hidden there and appears in no list.
TEST(SettingsJournalDisplayGroupsTest, ExcludedFromTreesZeroAndThreeAddedFromTreeOne)
{
    ecs_test::SettingsTestEnvironment env;
    LogRecordSettings record;
    SettingsJournal::fillDisplayGroups(record, {
                                                   tree({group(L"viewing_group.1", false), group(L"viewing_group.2", true,
                                                                                                  {group(L"viewing_group.21", false)})}),
                                                   tree({group(L"viewing_group.9", true), group(L"viewing_group.8", false)}),
                                                   tree({group(L"texts.1", false)}),
                                                   tree({group(L"texts.11", false), group(L"texts.50", true)}),
                                               });
    // The order follows the trees, and nested groups count too: "viewing_group.21" is excluded
    // although its parent "viewing_group.2" is visible.
    EXPECT_EQ(record.excludedDisplayGroups,
              (std::vector<std::string>{"viewing_group.1", "viewing_group.21", "texts.11"}));
    EXPECT_EQ(record.addedDisplayGroups, (std::vector<std::string>{"viewing_group.9"}));
    EXPECT_FALSE(env.log().contains("less than three"));
}

// Too few trees give a log message but do not stop the filling: the trees that are there are still
// used.
TEST(SettingsJournalDisplayGroupsTest, TwoTreesAreReportedAndStillGiveTheAddedList)
{
    ecs_test::SettingsTestEnvironment env;
    LogRecordSettings record;
    SettingsJournal::fillDisplayGroups(record, {tree({group(L"x", true)}), tree({group(L"y", true)})});
    EXPECT_TRUE(env.log().contains("getDisplayGroupsTrees retured less than three display group trees!"));
    // The list is present but empty, because "x" is visible; an absent list would not equal an
    // empty vector.
    EXPECT_EQ(record.excludedDisplayGroups, std::vector<std::string>{});
    EXPECT_EQ(record.addedDisplayGroups, (std::vector<std::string>{"y"}));
}

} // namespace
