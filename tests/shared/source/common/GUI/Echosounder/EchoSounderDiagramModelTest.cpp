/*
 * Feeds depth samples to an echo sounder model and checks the depths, history, plot axes and
 * alerts that come out. One application is shared by the whole suite, while a new model with a
 * hand-moved clock is built for each test after the settings have been put at known values. Alerts
 * are judged from the shared log of alert calls: the fixture remembers where the log stood once
 * the model was initialized, and looks only at what follows. Most tests call the model directly;
 * the last two send events through the sensor road and watch the GUI root's own model, so they
 * have to wait for the result.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "GUI/GuiBase.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Settings/ChartSettings.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "TestUtils.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::EchoSounderDiagramModel;
using velmora::ecs::settings::ChartSettings;
using velmora::ecs::settings::EchoSettings;
using velmora::ecs::settings::VesselSettings;
using Operation = platform::AlertsManagerStandIn::Operation;
using namespace velmora::sensors;

namespace {

// Stands for a field that a sentence did not carry, and is also the expected result where no depth
// can be given. NaN compares unequal to itself, so the tests check for it with std::isnan.
constexpr double kEchoSounderDiagramModelNaN = std::numeric_limits<double>::quiet_NaN();
// The five alert keys the tests follow. They share the prefix "EchoSounder_", which
// lastOperations() uses to pick them out of the log.
const char* const kMinimal = "EchoSounder_Minimal_clearance";
const char* const kApproach = "EchoSounder_Danger_clearance";
const char* const kSafety = "EchoSounder_Safety_depth";
const char* const kControl = "EchoSounder_Control_depth";
const char* const kOffset = "EchoSounder_Different_depth";

class EchoSounderDiagramModelTest : public ::testing::Test {
protected:
    // The application is started once and kept for the suite, so settings, sensor configurations
    // and the alert log carry over from test to test. SetUp() therefore writes the values again
    // instead of relying on defaults.
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetGui() != nullptr; });
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
    }

    // The order matters: sensor and settings first, then the model with its clock, then
    // initialize(), so that the model starts from these values and from the manual time.
    void SetUp() override
    {
        // The id "echo-1" has to match the current echo sounder and the parameter set written
        // below; "Echo one" turns up again in the alert title. The last argument marks the sensor
        // as active.
        road->sensorManager->setConfigs({ecs_test::FakeSensorManager::sensor(Echo, "echo-1", "Echo one", true)});
        // Every setting the model reads, at a known value; the echo sounder in use has no
        // parameters of its own (ze = zk = 0, DPT).
        echo()->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, QString("echo-1"));
        echo()->modifyParameters("echo-1", EchoSettings::defaultParameters());
        // Baseline for the alert tests: clearance and approach are on with no extra margin, so
        // both have the limit 2.0, and the safety and control depth alerts are off until a test
        // turns them on.
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_CLEARENCE, true);
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_CLEARENCE_APPROACH, true);
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH, 0.0);
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_SAFETY_DEPTH, false);
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, false);
        echo()->setSetting(EchoSettings::ALARMS_DEPTH_CONTROL_DEPTH, 0.0);
        vessel()->setSetting(VesselSettings::VESSEL_CLEARENCE, 2.0, false);
        // Both draughts are equal, so the draught change is 0 unless a test alters the current
        // one.
        vessel()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 7.0, false);
        vessel()->setSetting(VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE, 7.0, false);
        chart()->setSetting(ChartSettings::SAFETY_CONTOUR, 10.0);

        model = std::make_unique<EchoSounderDiagramModel>();
        model->setTimeSource(&clock);
        model->initialize();
        // Taken last, so that alert calls made while the model was being set up, or by earlier
        // tests, are not counted.
        from = road->alerts->calls().size();
    }
    // The model goes before the sensor list is emptied, so it is no longer there when the
    // configuration changes.
    void TearDown() override
    {
        model.reset();
        road->sensorManager->setConfigs({});
    }

    static EchoSettings* echo() { return App::GetInstance()->GetSettings()->echoSettings(); }
    static VesselSettings* vessel() { return App::GetInstance()->GetSettings()->vesselSettings(); }
    static ChartSettings* chart() { return App::GetInstance()->GetSettings()->chartSettings(); }

    // Sets ze and zk of the echo sounder in use, with DBT or DPT as the chosen sentence.
    void setGeometry(double ze, double zk, int sentence)
    {
        // Starts from the defaults each time, so nothing from an earlier geometry remains. The
        // index is 0 for DPT and 1 for DBT.
        QVariantMap parameters = EchoSettings::defaultParameters();
        parameters["ze"] = ze;
        parameters["zk"] = zk;
        parameters["sentIndex"] = sentence;
        echo()->modifyParameters("echo-1", parameters);
    }

    // The last alert operation per key name since the fixture's start (or `since`).
    std::map<std::string, Operation> lastOperations() const
    {
        // A later call overwrites an earlier one under the same name, which leaves the newest
        // operation per key. A key without an operation since `from` has no entry, so an empty map
        // means that nothing happened.
        std::map<std::string, Operation> last;
        const auto calls = road->alerts->calls();
        for (size_t i = from; i < calls.size(); ++i) {
            // Creating a key says nothing about the state of its alert, so it is left out. rfind()
            // with position 0 can match only at the start of the name, which makes it a prefix
            // test.
            if (calls[i].operation != Operation::CreateAlertKey && calls[i].name.rfind("EchoSounder_", 0) == 0) {
                last[calls[i].name] = calls[i].operation;
            }
        }
        return last;
    }
    Operation last(const char* name) const
    {
        const auto ops = lastOperations();
        const auto it = ops.find(name);
        // GetSystemState serves as "no operation found": the tests expect Raise, Rectify or
        // Remove, so a key that was not touched fails the comparison.
        return it == ops.end() ? Operation::GetSystemState : it->second;
    }

    static ecs_test::SensorRoad* road;
    // Time stands still until a test calls advance(). The model is given the address of this
    // clock, which is declared before the model and so is destroyed after it.
    ecs_test::ManualTimeSource clock{QDateTime::fromMSecsSinceEpoch(1780000000000LL)};
    std::unique_ptr<EchoSounderDiagramModel> model;
    // Index into the alert log of the first call that counts for the test. Some tests move it
    // forward to look at a later stage alone.
    size_t from = 0;
};

ecs_test::SensorRoad* EchoSounderDiagramModelTest::road = nullptr;

// ---- depths ----

TEST_F(EchoSounderDiagramModelTest, DbtFallsBackFromMetresToFeetToFathoms)
{
    struct Case {
        double metres, feet, fathoms, expected;
    };
    // The first value that is not NaN wins, in the order metres, feet, fathoms: 12.5 m is taken
    // although feet are given too, 10 ft * 0.3048 = 3.048 m, and 2 fathoms * 1.8288 = 3.6576 m.
    const Case cases[] = {{12.5, 10.0, 2.0, 12.5}, {kEchoSounderDiagramModelNaN, 10.0, 2.0, 3.048}, {kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN, 2.0, 3.6576}};
    for (const Case& c : cases) {
        model->addDbtPoint(c.metres, c.feet, c.fathoms);
        EXPECT_NEAR(model->getDepthFromVibrator(), c.expected, 1e-9) << c.metres << " " << c.feet;
    }
    // With no usable unit the depth turns NaN instead of keeping the last one, and the sample
    // still enters the history.
    model->addDbtPoint(kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_TRUE(std::isnan(model->getDepthFromVibrator()));
    EXPECT_TRUE(std::isnan(model->dbtHistory().back().belowKeel));
}

TEST_F(EchoSounderDiagramModelTest, ThreeReferencesFromGeometryAndDraughtChange)
{
    // Worked through for 10.0 m below the transducer: the draught change is 7.2 - 7.0 = 0.2, the
    // depth below the surface 10.0 + 1.5 + 0.2 = 11.7, and the depth below the keel 10.0 - 0.5 =
    // 9.5. Depth type 2 selects the keel value as the current depth.
    setGeometry(1.5, 0.5, 1);
    vessel()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 7.2, false);
    EXPECT_NEAR(model->zo(), 0.2, 1e-12);
    model->setDepthType(2);
    model->addDbtPoint(10.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    const auto& sample = model->dbtHistory().back();
    EXPECT_NEAR(sample.belowSurface, 11.7, 1e-12);
    EXPECT_DOUBLE_EQ(sample.belowTransducer, 10.0);
    EXPECT_DOUBLE_EQ(sample.belowKeel, 9.5);
    EXPECT_DOUBLE_EQ(model->currentDepth(), 9.5);
}

TEST_F(EchoSounderDiagramModelTest, DbtWithDptChosenFeedsHistoryAndAlertsButNotTheDepth)
{
    setGeometry(0.0, 0.0, 0);
    model->addDptPoint(30.0, 0.0, 100.0);
    ASSERT_DOUBLE_EQ(model->currentDepth(), 30.0);
    // At 1.0 m this sample would break the clearance of 2.0 if it were judged. It is stored and
    // shown as entry 0 of the echo data, but the current depth stays with the DPT value.
    model->addDbtPoint(1.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(model->dbtHistory().size(), 1u);
    EXPECT_DOUBLE_EQ(model->currentDepth(), 30.0);
    EXPECT_DOUBLE_EQ(model->getEchoData()[0].toDouble(), 1.0);
    // The alerts looked at the chosen (DPT) sample: 30 m under the keel clears the clearance.
    EXPECT_EQ(last(kMinimal), Operation::Rectify);
}

// Every depth sample, DPT as well as DBT, evaluates the alerts on the chosen sentence's latest
// sample, so a sounder that sends only one of the two is watched whichever is chosen.
TEST_F(EchoSounderDiagramModelTest, EverySampleJudgesTheChosenSentence)
{
    struct Case {
        const char* name;
        int chosen; // 0 DPT, 1 DBT
        bool dpt;   // the kind of every sample sent
        double depth;
        Operation minimal;
    };
    const Case cases[] = {
        {"DPT only, DPT chosen, shallow", 0, true, 1.0, Operation::Raise},
        {"DPT only, DPT chosen, deep", 0, true, 30.0, Operation::Rectify},
        {"DBT only, DBT chosen, shallow", 1, false, 1.0, Operation::Raise},
        // The chosen sentence never came: no depth to judge, the clearance stands rectified.
        {"DPT only, DBT chosen", 1, true, 1.0, Operation::Rectify},
        {"DBT only, DPT chosen", 0, false, 1.0, Operation::Rectify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new model per case, since samples of the previous case would otherwise still count as
        // the latest ones. The log position is taken again after initialize() for the same reason.
        model = std::make_unique<EchoSounderDiagramModel>();
        model->setTimeSource(&clock);
        setGeometry(0.0, 0.0, c.chosen);
        model->initialize();
        from = road->alerts->calls().size();
        if (c.dpt) {
            model->addDptPoint(c.depth, 0.0, 100.0);
        } else {
            model->addDbtPoint(c.depth, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
        }
        EXPECT_EQ(last(kMinimal), c.minimal);
        // The offset alert applies only while DPT is chosen. Without a DPT sample there is no
        // offset to compare, which raises it; the sent offset 0.0 agrees with the geometry of
        // zeros, which rectifies it; with DBT chosen it is removed.
        EXPECT_EQ(last(kOffset), c.chosen == 0 && !c.dpt ? Operation::Raise
                                 : c.chosen == 0         ? Operation::Rectify
                                                         : Operation::Remove);
    }
}

// The control depth is judged against the depth before the DPT sample, as for DBT.
TEST_F(EchoSounderDiagramModelTest, DptControlDepthSeesTheDepthBeforeTheSample)
{
    setGeometry(0.0, 0.0, 0);
    model->setDepthType(1);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, true);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_CONTROL_DEPTH, 10.0);
    model->addDptPoint(9.0, 0.0, 100.0);
    EXPECT_EQ(last(kControl), Operation::Rectify) << "the depth before this sample was NaN";
    model->addDptPoint(20.0, 0.0, 100.0);
    EXPECT_EQ(last(kControl), Operation::Raise) << "the depth before this sample was 9.0";
    // The same depth again gives another result, because the depth before it is now 20.0 and no
    // longer 9.0. The alert thus lasts for one sample here.
    model->addDptPoint(20.0, 0.0, 100.0);
    EXPECT_EQ(last(kControl), Operation::Rectify);
}

TEST_F(EchoSounderDiagramModelTest, HistoryKeepsExactlyFifteenMinutes)
{
    model->addDbtPoint(1.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // t0
    clock.advance(1);
    model->addDbtPoint(2.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // t0 + 1
    // The second sample is now exactly kHistoryMs old and stays, so the limit is inclusive. The
    // front of the history is the oldest sample.
    clock.advance(EchoSounderDiagramModel::kHistoryMs);
    model->addDbtPoint(3.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // t0 + 1 + 900000: t0 is a millisecond too old
    ASSERT_EQ(model->dbtHistory().size(), 2u);
    EXPECT_DOUBLE_EQ(model->dbtHistory().front().belowTransducer, 2.0);
}

TEST_F(EchoSounderDiagramModelTest, LineDepthsPerReference)
{
    setGeometry(1.5, 0.5, 1);
    vessel()->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 7.2, false);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_CONTROL_DEPTH, 6.0);
    struct Case {
        int type;
        double clearance, contour;
    };
    // The limits are moved into the chosen reference, from a clearance of 2.0 under the keel and a
    // contour of 10.0 below the surface. Type 1, transducer: 2.0 + 0.5 = 2.5 and 10.0 - 1.5 - 0.2
    // = 8.3. Type 2, keel: 2.0 and 8.3 - 0.5 = 7.8. Type 0, surface: 2.0 + 0.5 + 1.5 + 0.2 = 4.2
    // and 10.0. The control depth is used as entered in all three.
    const Case cases[] = {{1, 2.5, 8.3}, {2, 2.0, 7.8}, {0, 4.2, 10.0}};
    for (const Case& c : cases) {
        model->setDepthType(c.type);
        EXPECT_NEAR(model->clearenceLineDepth(), c.clearance, 1e-12) << c.type;
        EXPECT_NEAR(model->safetyContourLineDepth(), c.contour, 1e-12) << c.type;
        EXPECT_DOUBLE_EQ(model->controlLineDepth(), 6.0) << c.type;
    }
}

TEST_F(EchoSounderDiagramModelTest, UnknownReferenceGivesNoLinesAndKeepsTheDepth)
{
    setGeometry(0.0, 0.0, 1);
    model->addDbtPoint(8.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    // Type 3 is outside the known 0 to 2. The lines become NaN, and the next sample leaves the
    // current depth at 8.0, the value from before the change.
    model->setDepthType(3);
    EXPECT_TRUE(std::isnan(model->clearenceLineDepth()));
    EXPECT_TRUE(std::isnan(model->safetyContourLineDepth()));
    EXPECT_TRUE(std::isnan(model->controlLineDepth()));
    model->addDbtPoint(9.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_DOUBLE_EQ(model->currentDepth(), 8.0);
}

// ---- plot ----

TEST_F(EchoSounderDiagramModelTest, DepthLabelsAndShallowSamplesOnly)
{
    setGeometry(0.0, 0.0, 1);
    model->setDepthType(1);
    model->getInitData(4500, 300, 30, 20, 5);
    double min = 0, max = 0;
    ASSERT_TRUE(model->getIntervalY(min, max));
    EXPECT_EQ(model->getLabelsY(), QStringList({"20 м", "16 м", "12 м", "8 м", "4 м"}));
    // Depth is plotted downwards as negative y with the surface at 0. The 20 m scale takes 270 of
    // the 300 units of height, so the remaining 30 extend the axis to about -22.22.
    EXPECT_NEAR(min, -(1.0 + 30.0 / 270.0) * 20.0, 1e-12);
    EXPECT_DOUBLE_EQ(max, 0.0);

    model->addDbtPoint(5.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    clock.advance(1000);
    model->addDbtPoint(25.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // deeper than the scale
    clock.advance(1000);
    model->addDbtPoint(kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    const auto series = model->getPointsLists();
    // Three samples give two points: the 25 m one lies below the 20 m scale and is left out.
    ASSERT_EQ(series.size(), 1u);
    ASSERT_EQ(series[0].size(), 2u);
    // Newest first; a NaN depth is drawn as a NaN point.
    EXPECT_TRUE(std::isnan(series[0][0].y()));
    EXPECT_DOUBLE_EQ(series[0][1].y(), -5.0);
    // x is the sample's time in seconds times 5. The 5 m sample was taken two advances of 1000 ms
    // ago, hence the 2000.
    EXPECT_DOUBLE_EQ(series[0][1].x(), (clock.now().toMSecsSinceEpoch() - 2000) * 5.0 / 1000.0);
    EXPECT_EQ(series[0][1].pointColor().alpha(), 0);
}

TEST_F(EchoSounderDiagramModelTest, TimeLabelsEveryWholeMinuteOfTheWindow)
{
    model->getInitData(4500, 300, 30, 20, 5);
    double min = 0, max = 0;
    ASSERT_TRUE(model->getIntervalX(min, max));
    const qint64 now = clock.now().toMSecsSinceEpoch();
    EXPECT_DOUBLE_EQ(max - min, 900.0 * 5);
    // The window is 900 s long, and this time lies 40 s past a minute. Such a window holds 15
    // whole minutes; one that began exactly on a minute would have one at both ends.
    EXPECT_EQ(model->getLabelsX().size(), 15); // 1780000000000 is not on a whole minute
    double step = 0, origin = 0;
    bool enabled = false;
    ASSERT_TRUE(model->getGradationX(step, origin, enabled));
    EXPECT_DOUBLE_EQ(step, 300.0);
    // Gradations are 60 s * 5 = 300 apart and start from the first whole minute after now:
    // 1780000020 s * 5 = 8900000100. The integer division drops the part of the minute already
    // gone.
    EXPECT_DOUBLE_EQ(origin, static_cast<double>((now / 60000 + 1) * 60) * 5.0);
}

TEST_F(EchoSounderDiagramModelTest, EchoDataHasEightEntries)
{
    setGeometry(1.5, 0.5, 0);
    model->addDptPoint(4.0, 1.5, 80.0);
    const QVariantList data = model->getEchoData();
    ASSERT_EQ(data.size(), 8);
    EXPECT_TRUE(std::isnan(data[0].toDouble()));
    EXPECT_DOUBLE_EQ(data[1].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(data[2].toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(data[3].toDouble(), 80.0);
    // The references are worked out for a DPT sample as well: 4.0 + 1.5 = 5.5 below the surface,
    // and further down 4.0 - 0.5 = 3.5 below the keel. Entry 0 is NaN because no DBT sample came.
    EXPECT_DOUBLE_EQ(data[4].toDouble(), 5.5);
    EXPECT_TRUE(std::isnan(data[5].toDouble()));
    EXPECT_DOUBLE_EQ(data[6].toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(data[7].toDouble(), 3.5);
}

// ---- alerts ----

TEST_F(EchoSounderDiagramModelTest, ClearanceLimitIsInclusive)
{
    setGeometry(0.0, 0.0, 1);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_CLEARENCE_APPROACH, false);
    // The limit is 2.0 with a small tolerance: 2.00005 still counts as reaching it, 2.0002 does
    // not. A NaN depth, sent last, does not raise the alarm either.
    model->addDbtPoint(2.00005, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kMinimal), Operation::Raise);
    model->addDbtPoint(2.0002, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kMinimal), Operation::Rectify);
    EXPECT_EQ(last(kApproach), Operation::Remove);
    model->addDbtPoint(kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kMinimal), Operation::Rectify);
}

TEST_F(EchoSounderDiagramModelTest, DefaultsRaiseAlarmAndApproachTogether)
{
    setGeometry(0.0, 0.0, 1);
    model->addDbtPoint(1.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kMinimal), Operation::Raise);
    EXPECT_EQ(last(kApproach), Operation::Raise);
    model->addDbtPoint(3.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kMinimal), Operation::Rectify);
    EXPECT_EQ(last(kApproach), Operation::Rectify);

    // Without this flag the checks in the loop would pass unseen if the alert were not in the
    // snapshot.
    bool found = false;
    for (const auto& alert : road->alerts->snapshot()) {
        if (alert.name == kMinimal) {
            found = true;
            EXPECT_EQ(alert.alertId, 3024);
            EXPECT_EQ(alert.priority, 2);
            EXPECT_EQ(alert.title, L"Echo one minimal under keel clearance");
            EXPECT_EQ(alert.shortText, L"Min clearance");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(EchoSounderDiagramModelTest, ApproachMarginWarnsBeforeTheAlarm)
{
    setGeometry(0.0, 0.0, 1);
    // The approach limit becomes 2.0 + 1.0 = 3.0, so 2.5 lies within the margin but still clears
    // the alarm limit itself.
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH, 1.0);
    model->addDbtPoint(2.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kApproach), Operation::Raise);
    EXPECT_EQ(last(kMinimal), Operation::Rectify);
}

TEST_F(EchoSounderDiagramModelTest, SafetyContourAgainstDepthBelowSurface)
{
    setGeometry(1.5, 0.0, 1);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_SAFETY_DEPTH, true);
    // Equality with the contour of 10.0 raises the alert; the next sample gives 8.6 + 1.5 = 10.1
    // and rectifies it. After the setting is switched off, a further sample is sent before the
    // removal is checked.
    model->addDbtPoint(8.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // 10.0 below the surface
    EXPECT_EQ(last(kSafety), Operation::Raise);
    model->addDbtPoint(8.6, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kSafety), Operation::Rectify);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_SAFETY_DEPTH, false);
    model->addDbtPoint(8.6, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kSafety), Operation::Remove);
}

TEST_F(EchoSounderDiagramModelTest, OffsetDifference)
{
    struct Case {
        double ze, zk, offset;
        bool dptFirst;
        Operation expected;
    };
    // The sent offset may agree with either end of the geometry: +1.5 as a positive offset or -0.5
    // as a negative one. 1.5004 passes within the tolerance, while 0.0 matches neither and raises
    // the alert, unless both values are 0.
    const Case cases[] = {
        {1.5, 0.5, 0.0, false, Operation::Raise},   // no DPT received yet
        {1.5, 0.5, 1.5004, true, Operation::Rectify},
        {1.5, 0.5, -0.5, true, Operation::Rectify},
        {1.5, 0.5, 0.0, true, Operation::Raise},
        {0.0, 0.0, 0.0, true, Operation::Rectify},
    };
    for (const Case& c : cases) {
        model = std::make_unique<EchoSounderDiagramModel>();
        model->setTimeSource(&clock);
        setGeometry(c.ze, c.zk, 0);
        model->initialize();
        if (c.dptFirst) {
            model->addDptPoint(10.0, c.offset, 100.0);
        }
        // The DBT sample makes the model judge the alerts even though DPT is chosen, which is how
        // the case without any DPT sample gets a result.
        model->addDbtPoint(10.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
        EXPECT_EQ(last(kOffset), c.expected) << c.ze << " " << c.zk << " " << c.offset;
    }
    setGeometry(1.5, 0.5, 1);
    model->addDbtPoint(10.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kOffset), Operation::Remove);
}

TEST_F(EchoSounderDiagramModelTest, ControlDepthSeesTheDepthBeforeTheSample)
{
    setGeometry(0.0, 0.0, 1);
    model->setDepthType(1);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, true);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_CONTROL_DEPTH, 10.0);
    // A NaN sample comes first, so that the 9.0 after it has no earlier depth to be compared with.
    // The limit is 10.0, and the alert appears one sample later, when 20.0 finds 9.0 before it.
    model->addDbtPoint(kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kControl), Operation::Rectify);
    model->addDbtPoint(9.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kControl), Operation::Rectify) << "the depth before this sample was NaN";
    model->addDbtPoint(20.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kControl), Operation::Raise) << "the depth before this sample was 9.0";
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, false);
    model->addDbtPoint(20.0, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_EQ(last(kControl), Operation::Remove);
}

TEST_F(EchoSounderDiagramModelTest, NoEchoSounderConfiguredChangesNothing)
{
    // The list is replaced by a position sensor only. A depth of 0.5 is far below the clearance,
    // yet no alert is raised, rectified or removed.
    road->sensorManager->setConfigs({ecs_test::FakeSensorManager::sensor(Position, "gps", "GPS", true)});
    model->addDbtPoint(0.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    EXPECT_TRUE(lastOperations().empty());
}

TEST_F(EchoSounderDiagramModelTest, DeletingTheLastActiveEchoSounderRemovesAllFive)
{
    setGeometry(1.5, 0.5, 0);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_SAFETY_DEPTH, true);
    echo()->setSetting(EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH, true);
    model->addDbtPoint(0.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    // Switching to DBT and back takes the offset alert through removal and makes it come up again,
    // so that it exists along with the other four when the deletion is tested.
    setGeometry(1.5, 0.5, 1);
    model->addDbtPoint(0.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN);
    setGeometry(1.5, 0.5, 0);
    model->addDbtPoint(0.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // every key made

    // From here only the operations caused by the deletions count.
    from = road->alerts->calls().size();
    model->onSensorDeleted(Position);
    model->onSensorDeleted(Echo); // the echo sounder is still there and active
    EXPECT_TRUE(lastOperations().empty());

    // The echo sounder is still configured but no longer active, and that is enough for the
    // deletion to clear the alerts.
    road->sensorManager->setConfigs({ecs_test::FakeSensorManager::sensor(Echo, "echo-1", "Echo one", false)});
    model->onSensorDeleted(Echo);
    const auto ops = lastOperations();
    // The count is asserted first because the loop below would pass on an empty map.
    ASSERT_EQ(ops.size(), 5u);
    for (const auto& [name, operation] : ops) {
        EXPECT_EQ(operation, Operation::Remove) << name;
    }
}

// ---- through the sensor processing ----

// DPT and DBT sentences and the water temperature, delivered on the dispatcher's thread, reach
// the GUI root's model on the GUI thread; the sender becomes the echo sounder in use.
TEST_F(EchoSounderDiagramModelTest, SentencesThroughTheSensorProcessing)
{
    // This is the model owned by the GUI root, not the fixture's `model`, and it lives on between
    // tests. Its history is therefore compared with the size it had before.
    EchoSounderDiagramModel* shared = App::GetInstance()->GetGui()->m_echoSounderDiagramModel;
    ASSERT_NE(shared, nullptr);
    // A different value to begin with, so that finding "echo-1" at the end proves that the sender
    // was adopted.
    echo()->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, QString("none"));
    const size_t before = shared->dbtHistory().size();

    auto depth = std::make_shared<EchoDepth>();
    depth->kind = 2;
    depth->dbtMetres = kEchoSounderDiagramModelNaN;
    // Only feet are filled in, so the fallback from metres is exercised on this path too: 10 ft
    // gives 3.048 m.
    depth->dbtFeet = 10.0;
    depth->dbtFathoms = kEchoSounderDiagramModelNaN;
    SensorDataEvent event;
    event.dataType = 10;
    event.data = depth;
    event.sensorId = "echo-1";
    ASSERT_TRUE(road->feed(14, event));

    auto temperature = std::make_shared<EchoWaterTemperature>();
    temperature->celsius = 12.5;
    SensorDataEvent tempEvent;
    tempEvent.dataType = 12;
    tempEvent.data = temperature;
    tempEvent.sensorId = "echo-1";
    ASSERT_TRUE(road->feed(14, tempEvent));

    // The events are handled on other threads after they are fed, so the result has to be waited
    // for; checking at once could read the state from before the sample.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shared->isActiveEcho() && shared->dbtHistory().size() > before; }));
    EXPECT_NEAR(shared->getDepthFromVibrator(), 3.048, 1e-9);
    EXPECT_DOUBLE_EQ(shared->temperature(), 12.5);
    EXPECT_EQ(echo()->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString(), "echo-1");
}

// The router's sensor deletion reaches the model: without an active echo sounder its alerts go.
TEST_F(EchoSounderDiagramModelTest, RouterSensorDeletion)
{
    EchoSounderDiagramModel* shared = App::GetInstance()->GetGui()->m_echoSounderDiagramModel;
    setGeometry(0.0, 0.0, 1);
    shared->addDbtPoint(0.5, kEchoSounderDiagramModelNaN, kEchoSounderDiagramModelNaN); // on the GUI thread: runs at once
    ASSERT_EQ(last(kMinimal), Operation::Raise);

    // The list is emptied before the deletion is reported. If the echo sounder were still listed
    // as active when the event arrives, the alerts would stay.
    road->sensorManager->setConfigs({});
    SensorInfo info;
    info.id = "echo-1";
    info.sensorType = Echo;
    ASSERT_TRUE(road->feed(22, info));
    // last() reads the log shared by the application, so it sees what the GUI root's model does as
    // well. The removal comes through the router and is waited for.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return last(kMinimal) == Operation::Remove; }));
}

} // namespace
