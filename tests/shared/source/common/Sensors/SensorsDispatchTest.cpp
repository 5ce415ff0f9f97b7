/*
 * Feeds sensor events through a running application's dispatcher and checks what they change in
 * the own ship, the target managers, the settings, the alerts and the clients. Event 14 carries a
 * datum, 13 a change of source, 66 the state of the master's data and 20 a configuration. One
 * application serves the whole suite, so the fixture puts the own ship back to known values before
 * each test, and listeners on the sensors object record what is announced. A test feeds an event,
 * then reads the state directly, which relies on the event being handled by the time feed returns.
 * Call logs and clients keep growing over the suite, so tests compare them with counts taken
 * beforehand.
 */
#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>

#include "GUI/GuiBase.h"
#include "SensorRoad.h"
#include "GUI/Echosounder/EchoSounderDiagramModel.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "sdk/Codes.h"

using namespace velmora::sensors;
using velmora::ecs::App;
using namespace sdk_codes;

namespace {

// Stands for an attribute the engine does not have. NaN equals nothing, so an exact comparison
// with a missing attribute fails instead of passing by accident.
constexpr double kSensorsDispatchNaN = std::numeric_limits<double>::quiet_NaN();
const QGeoCoordinate kBaseline(10.0, 20.0);
// A value that no row feeds. It is exact in both float and double, so it can be compared with ==
// after being stored in either.
constexpr double kSentinel = -7.0;
// The attributes that setBaseline fills and expectUntouched checks. Both loop over this one list,
// so a code added here is covered by both.
const int kMotionCodes[] = {VesselCog, VesselCtw, VesselHdg, VesselSog, VesselStw, VesselRot};

// The same records, as an AIS transponder would report them.
struct AisLatLon : GnssLatLon {
    // Only the reported source differs from a GNSS position. The AIS-sourced position in
    // DroppedData is otherwise like the one HandledCodes sees applied, so type() alone accounts
    // for its being dropped.
    int type() const override { return SensorType::AIS; }
};
struct AisCogSog : GnssCogSog {
    int type() const override { return SensorType::AIS; }
};
struct AisHeading : CompassHeading {
    int type() const override { return SensorType::AIS; }
};
struct AisRot : RateOfTurn {
    int type() const override { return SensorType::AIS; }
};

// The class is a parameter so that the same values can be built as a GNSS record or as its AIS
// variant. The default mode 'A' is one that gets applied; tests pass 'V' or 'N' for a position
// that must be dropped.
template <class R = GnssLatLon>
std::shared_ptr<R> latLon(double lat, double lon, int mode = 'A')
{
    auto r = std::make_shared<R>();
    r->lat = lat;
    r->lon = lon;
    r->modeIndicator = mode;
    return r;
}

template <class R = GnssCogSog>
std::shared_ptr<R> cogSog(float sog, float cog, int mode = 'A')
{
    auto r = std::make_shared<R>();
    r->sog = sog;
    r->cog = cog;
    r->modeIndicator = mode;
    // Set so that a row fed with mode 'N' is refused for its mode and not for a missing valid
    // flag.
    r->valid = true;
    return r;
}

template <class R = CompassHeading>
std::shared_ptr<R> heading(double value, bool magnetic, int mode)
{
    auto r = std::make_shared<R>();
    r->heading = value;
    r->isMagnetic = magnetic;
    r->modeIndicator = mode;
    // A fixed nonzero correction, which HandledCodes expects to find again as the own ship's
    // deltaHeading.
    r->deltaHeading = 0.5;
    return r;
}

template <class R = RateOfTurn>
std::shared_ptr<R> rateOfTurn(double value)
{
    auto r = std::make_shared<R>();
    r->rot = value;
    return r;
}

// Fills in nothing but the raw text. The class chosen for R matters as much as the data code: an
// AisTargetSentence sent under code 14 is expected to reach neither target manager.
template <class R>
std::shared_ptr<R> sentence(const std::string& text)
{
    auto r = std::make_shared<R>();
    r->sentence = text;
    return r;
}

// The defaults describe one of the console's own sensors; fromMaster has to be passed as true for
// data relayed by the master. The data code is given apart from the record, so a test can pair a
// code with a record of another class, or with a null one.
SensorDataEvent event(int dataType, std::shared_ptr<SensorData> data, const std::string& sensorId = "GPS1",
                      bool fromMaster = false)
{
    SensorDataEvent e;
    e.dataType = dataType;
    e.data = std::move(data);
    e.sensorId = sensorId;
    e.fromMaster = fromMaster;
    return e;
}

// Owns the application shared by the suite and the recorders connected to it. What the recorders
// write is static and guarded by recordMutex, because the listeners run on the dispatcher's thread
// while the test reads on its own. The baseline datum belongs to the single test, so its address
// can show whether the own ship still holds it.
class SensorsDispatchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The predicate holds the start back until the own ship exists; the fixture would
        // otherwise have nothing to set its baseline on.
        road->app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
        ASSERT_NE(road->sensors(), nullptr);
        ASSERT_NE(road->ownShip(), nullptr);
        App::GetInstance()->GetGui()->setTimeSettingClient(&timeClient);
        App::GetInstance()->GetGui()->setRouteTransferClient(&routeClient);
        // A direct connection runs the listener on the emitting thread, inside the emit. The entry
        // is therefore there as soon as the event has been handled, and the test needs no event
        // loop to see it. The price is that each access to the vectors has to take the mutex.
        QObject::connect(
            road->sensors(), &velmora::ecs::sensorsProc::Sensors::sensorDataReceived, road->sensors(),
            [](const SensorDataEvent& e) {
                std::lock_guard<std::mutex> lock(recordMutex);
                received.push_back(e.dataType);
            },
            Qt::DirectConnection);
        QObject::connect(
            road->sensors(), &velmora::ecs::sensorsProc::Sensors::sensorSwitched, road->sensors(),
            [](const SwitchSensor& s) {
                std::lock_guard<std::mutex> lock(recordMutex);
                switched.push_back(s);
            },
            Qt::DirectConnection);
        QObject::connect(
            road->sensors(), &velmora::ecs::sensorsProc::Sensors::dataFromMasterAvaliableChanged, road->sensors(),
            [] {
                std::lock_guard<std::mutex> lock(recordMutex);
                ++availabilityChanges;
            },
            Qt::DirectConnection);
    }
    static void TearDownTestSuite()
    {
        // The two recording clients are static members, so they outlive the application that holds
        // pointers to them.
        delete road;
        road = nullptr;
    }

    void SetUp() override
    {
        // The order counts. The client is removed first, so that initialize() finds no role
        // handler and the console is a slave. initialize() also brings back the initial marks, and
        // it may announce manual values, so the recorders are emptied last and a test starts from
        // zero.
        App::GetInstance()->setMasterSlaveClient(nullptr);
        road->sensors()->setIsMaster(false);
        road->sensors()->initialize();
        setBaseline();
        std::lock_guard<std::mutex> lock(recordMutex);
        received.clear();
        switched.clear();
        availabilityChanges = 0;
    }

    // A known state of the own ship, so that a row sees exactly what it changed.
    void setBaseline()
    {
        auto object = road->engineOwnShip();
        // This position is valid, so a reset shows as an invalid one, and it differs from the
        // coordinates the tests feed.
        object->setPosition(kBaseline);
        for (int code : kMotionCodes) {
            object->setAttribute(code, kSentinel);
        }
        road->ownShip()->setGnssModeIndicator(0);
        road->ownShip()->setCompassModeIndicator(0);
        // Starts as true because a reset of the heading turns it to false; starting from false,
        // that reset could not be seen.
        road->ownShip()->setIsHdgMagnetic(true);
        road->ownShip()->setHdop(kSentinel);
        road->ownShip()->setRMS(kSentinel);
        // A new object on each call. The tests compare the pointer and not the content, so even a
        // replacement with equal values is noticed. Its localDatum of 0 differs from the
        // 2147483647 of a default record.
        baselineDatum = std::make_shared<GnssDatumData>();
        baselineDatum->localDatum = 0;
        road->ownShip()->setDatumData(baselineDatum, "baseline");
    }

    static QGeoCoordinate enginePosition()
    {
        QGeoCoordinate p;
        road->engineOwnShip()->getPosition(p);
        return p;
    }
    static double engineAttribute(int code)
    {
        QVariant v;
        // Without the fallback, a missing attribute would read as the 0.0 of an empty QVariant and
        // look like a real value.
        return road->engineOwnShip()->getAttribute(code, v) ? v.toDouble() : kSensorsDispatchNaN;
    }
    static std::vector<int> receivedTypes()
    {
        // The copy is made under the lock, so callers can go through the result while the
        // dispatcher's thread adds entries. A caller must not hold recordMutex already, since it
        // is not recursive.
        std::lock_guard<std::mutex> lock(recordMutex);
        return received;
    }
    static int availability()
    {
        std::lock_guard<std::mutex> lock(recordMutex);
        return availabilityChanges;
    }
    // Counts the log entries that match this exact text since the application started. Only the
    // difference between two readings says something about a single test.
    static size_t calls(const std::string& entry) { return road->app.sdk->callLog()->count(entry); }

    // Nothing of the own ship, the target managers or the clients moved from the baseline.
    void expectUntouched(const std::string& row, size_t aisBefore, size_t arpaBefore)
    {
        // Compared with the exact baseline, so this holds only if nothing was applied since the
        // last setBaseline. A row that wrongly applies its data makes the rows after it fail too.
        EXPECT_EQ(enginePosition(), kBaseline) << row;
        for (int code : kMotionCodes) {
            EXPECT_EQ(engineAttribute(code), kSentinel) << row << " code " << code;
        }
        EXPECT_EQ(road->ownShip()->gnssModeIndicator(), 0) << row;
        EXPECT_EQ(road->ownShip()->getCompassModeIndicator(), 0) << row;
        EXPECT_TRUE(road->ownShip()->getIsHdgMagnetic()) << row;
        EXPECT_EQ(road->ownShip()->hdop(), kSentinel) << row;
        // Compares addresses: the own ship must still hold the very object that setBaseline gave
        // it.
        EXPECT_EQ(road->ownShip()->getDatumData(), baselineDatum) << row;
        EXPECT_EQ(calls("AisManager::processSentences(1)"), aisBefore) << row;
        EXPECT_EQ(calls("ArpaManager::processSentences(ARPA1,1)"), arpaBefore) << row;
    }

    static ecs_test::SensorRoad* road;
    static ecs_test::RecordingTimeSettingClient timeClient;
    static ecs_test::RecordingRouteTransferClient routeClient;
    static std::mutex recordMutex;
    static std::vector<int> received;
    static std::vector<SwitchSensor> switched;
    static int availabilityChanges;
    std::shared_ptr<GnssDatumData> baselineDatum;
};

ecs_test::SensorRoad* SensorsDispatchTest::road = nullptr;
ecs_test::RecordingTimeSettingClient SensorsDispatchTest::timeClient;
ecs_test::RecordingRouteTransferClient SensorsDispatchTest::routeClient;
std::mutex SensorsDispatchTest::recordMutex;
std::vector<int> SensorsDispatchTest::received;
std::vector<SwitchSensor> SensorsDispatchTest::switched;
int SensorsDispatchTest::availabilityChanges = 0;

// Every handled code, fed through the dispatcher's thread, and what it reached.
TEST_F(SensorsDispatchTest, HandledCodes)
{
    auto datetime = std::make_shared<GnssDatetime>();
    datetime->utcMs = 1700000000000;
    auto datum = std::make_shared<GnssDatumData>();
    datum->localDatum = 0;
    auto hdop = std::make_shared<GnssHdop>();
    hdop->hdop = 1.5f;
    auto rms = std::make_shared<GnssDeviation>();
    // This row needs RMS_FROM_SENSOR to be on, since with the setting off the own ship keeps its
    // old value. The test that turns it off turns it on again.
    rms->rms = 2.5f;
    auto stw = std::make_shared<SpeedTroughWater>();
    stw->speed = 8.0;
    stw->course = 45.0;
    stw->deltaSpeed = 0.25;
    stw->valid = true;
    auto rrt = std::make_shared<RouteSentenceRRT>();
    rrt->routeName = "harbour";

    struct Row {
        const char* name;
        SensorDataEvent event;
        std::function<void()> check;
    };
    // Read before the first row, because the checks below expect exact steps from here: the own
    // AIS sentence makes ais + 1 and the target sentence ais + 2, while codes 14 to 17 take arpa
    // from + 1 to + 4. Those rows therefore depend on their order.
    const size_t ais = calls("AisManager::processSentences(1)");
    const size_t arpa = calls("ArpaManager::processSentences(ARPA1,1)");
    // The baseline is not restored between rows, so a check may look only at what its own row
    // changes. The second heading row has mode 'V' and false for magnetic, so both values have to
    // move away from what the first one left.
    const Row rows[] = {
        {"0 position", event(0, latLon(52.84, 5.705)), [] {
             EXPECT_EQ(enginePosition(), QGeoCoordinate(52.84, 5.705));
             EXPECT_EQ(road->ownShip()->gnssModeIndicator(), 'A');
         }},
        {"0 estimated mode is applied", event(0, latLon(52.0, 5.0, 'E')), [] {
             EXPECT_EQ(enginePosition(), QGeoCoordinate(52.0, 5.0));
             EXPECT_EQ(road->ownShip()->gnssModeIndicator(), 'E');
         }},
        {"1 GNSS time to the time settings", event(1, datetime), [datetime] {
             // The client's list is read under the client's own mutex. Comparing shared pointers
             // shows that the record itself was handed over, not a copy of it.
             std::lock_guard<std::mutex> lock(timeClient.mutex);
             ASSERT_FALSE(timeClient.times.empty());
             EXPECT_EQ(timeClient.times.back(), datetime);
         }},
        {"2 datum with the sensor's name", event(2, datum), [datum] {
             EXPECT_EQ(road->ownShip()->getDatumData(), datum);
         }},
        {"3 COG and SOG", event(3, cogSog(5.5f, 90.0f, 'D')), [] {
             EXPECT_EQ(engineAttribute(VesselSog), 5.5);
             EXPECT_EQ(engineAttribute(VesselCog), 90.0);
             EXPECT_EQ(road->ownShip()->gnssModeIndicator(), 'D');
         }},
        {"4 HDOP", event(4, hdop), [] { EXPECT_EQ(road->ownShip()->hdop(), 1.5); }},
        {"5 RMS from the sensor", event(5, rms), [] { EXPECT_EQ(road->ownShip()->rms(), 2.5); }},
        {"7 heading, magnetic", event(7, heading(271.5, true, 'A'), "GYRO1"), [] {
             EXPECT_EQ(engineAttribute(VesselHdg), 271.5);
             EXPECT_EQ(road->ownShip()->deltaHeading(), 0.5);
             EXPECT_TRUE(road->ownShip()->getIsHdgMagnetic());
             EXPECT_EQ(road->ownShip()->getCompassModeIndicator(), 'A');
         }},
        {"7 heading with mode V is still applied", event(7, heading(12.0, false, 'V'), "GYRO1"), [] {
             EXPECT_EQ(engineAttribute(VesselHdg), 12.0);
             EXPECT_FALSE(road->ownShip()->getIsHdgMagnetic());
             EXPECT_EQ(road->ownShip()->getCompassModeIndicator(), 'V');
         }},
        {"8 own AIS sentence", event(8, sentence<AisOwnShipSentence>("!AIVDO,1,1,,A,1,0*00"), "AIS1"),
         [ais] { EXPECT_EQ(calls("AisManager::processSentences(1)"), ais + 1); }},
        {"9 AIS target sentence", event(9, sentence<AisTargetSentence>("!AIVDM,1,1,,A,1,0*00"), "AIS1"),
         [ais] { EXPECT_EQ(calls("AisManager::processSentences(1)"), ais + 2); }},
        {"14 TTM", event(14, sentence<ARPASentenceTTM>("$RATTM"), "ARPA1"),
         [arpa] { EXPECT_EQ(calls("ArpaManager::processSentences(ARPA1,1)"), arpa + 1); }},
        {"15 TTD", event(15, sentence<ARPASentenceTTD>("$RATTD"), "ARPA1"),
         [arpa] { EXPECT_EQ(calls("ArpaManager::processSentences(ARPA1,1)"), arpa + 2); }},
        {"16 TLB", event(16, sentence<ARPASentenceTLB>("$RATLB"), "ARPA1"),
         [arpa] { EXPECT_EQ(calls("ArpaManager::processSentences(ARPA1,1)"), arpa + 3); }},
        {"17 TLL", event(17, sentence<ARPASentenceTLL>("$RATLL"), "ARPA1"),
         [arpa] { EXPECT_EQ(calls("ArpaManager::processSentences(ARPA1,1)"), arpa + 4); }},
        {"20 speed and course through water", event(20, stw, "LOG1"), [] {
             EXPECT_EQ(engineAttribute(VesselStw), 8.0);
             EXPECT_EQ(engineAttribute(VesselCtw), 45.0);
             EXPECT_EQ(road->ownShip()->deltaStw(), 0.25);
         }},
        {"21 rate of turn", event(21, rateOfTurn(-3.5), "GYRO1"), [] {
             EXPECT_EQ(engineAttribute(VesselRot), -3.5);
         }},
        {"22 RRT to route transfer", event(22, rrt, "ROUTE1"), [rrt] {
             std::lock_guard<std::mutex> lock(routeClient.mutex);
             ASSERT_FALSE(routeClient.events.empty());
             EXPECT_EQ(routeClient.events.back().data, rrt);
             EXPECT_EQ(routeClient.events.back().sensorId, "ROUTE1");
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(road->feed(14, row.event));
        EXPECT_EQ(receivedTypes().back(), row.event.dataType);
        row.check();
    }
    // Together with the check of back() in the loop, this shows one notice for each row: a
    // repeated or a lost one would change the total.
    EXPECT_EQ(receivedTypes().size(), std::size(rows));
}

// Data that reaches the listeners and nothing else.
TEST_F(SensorsDispatchTest, DroppedData)
{
    struct Row {
        std::string name;
        SensorDataEvent event;
    };
    std::vector<Row> rows;
    // All these codes carry a position that would be applied under code 0. If one of them were
    // taken for a position, the own ship would move to 1.0, 2.0 and expectUntouched would fail.
    // The negative codes and the largest int also show that the code is not used as an unchecked
    // index.
    for (int code : {6, 11, 13, 18, 19, 26, 33, -1, -33, 29, 30, 31, 2147483647}) {
        rows.push_back({"code " + std::to_string(code), event(code, latLon(1.0, 2.0))});
    }
    auto badCrc = latLon(1.0, 2.0);
    // A checksum that is present and wrong drops the record. The positions that are applied
    // elsewhere leave both flags at their defaults.
    badCrc->crcPresent = true;
    badCrc->crcValid = false;
    rows.push_back({"failed checksum", event(0, badCrc)});
    auto badHeadingCrc = heading(33.0, false, 'A');
    // crcValid is left alone here, so the row relies on its default being false.
    badHeadingCrc->crcPresent = true;
    rows.push_back({"failed heading checksum", event(7, badHeadingCrc)});
    rows.push_back({"empty record", event(0, nullptr)});
    // The code says position, but the record is a speed and course. The handler has to check the
    // class before using it, and drop the record when it does not match.
    rows.push_back({"record of another class", event(0, cogSog(3.0f, 4.0f))});
    rows.push_back({"AIS sentence in a TTM", event(14, sentence<AisTargetSentence>("!AIVDM"), "ARPA1")});
    // 'V' and 'N' drop a position, while HandledCodes shows that 'E' is applied. A heading is
    // treated differently: there 'V' is stored as the mode and the value is still taken.
    rows.push_back({"mode V", event(0, latLon(1.0, 2.0, 'V'))});
    rows.push_back({"mode N", event(0, latLon(1.0, 2.0, 'N'))});
    rows.push_back({"COG/SOG mode N", event(3, cogSog(3.0f, 4.0f, 'N'))});
    rows.push_back({"AIS-sourced position", event(0, latLon<AisLatLon>(1.0, 2.0), "AIS1")});
    rows.push_back({"AIS-sourced COG/SOG", event(3, cogSog<AisCogSog>(3.0f, 4.0f), "AIS1")});
    rows.push_back({"AIS-sourced heading", event(7, heading<AisHeading>(50.0, false, 'A'), "AIS1")});
    rows.push_back({"AIS-sourced rate of turn", event(21, rateOfTurn<AisRot>(2.0), "AIS1")});

    // Read once for all rows, since no row may add a call to either manager.
    const size_t ais = calls("AisManager::processSentences(1)");
    const size_t arpa = calls("ArpaManager::processSentences(ARPA1,1)");
    for (const auto& row : rows) {
        ASSERT_TRUE(road->feed(14, row.event));
        ASSERT_FALSE(receivedTypes().empty()) << row.name;
        EXPECT_EQ(receivedTypes().back(), row.event.dataType) << row.name;
        // The listeners have been told of the datum by now, so the drop happens after the
        // announcement and not before it.
        expectUntouched(row.name, ais, arpa);
    }
    EXPECT_EQ(receivedTypes().size(), rows.size());
}

TEST_F(SensorsDispatchTest, SlaveMarksTheMastersDataAndPrefersIt)
{
    ASSERT_TRUE(road->feed(14, event(0, latLon(50.0, 4.0), "GPS-M", true)));
    EXPECT_EQ(enginePosition(), QGeoCoordinate(50.0, 4.0));
    // Data flagged as the master's marks its type, here 0, as available from the master, and that
    // first mark is announced once.
    EXPECT_TRUE(road->sensors()->getDataFromMasetrAvaliable().at(0));
    EXPECT_EQ(availability(), 1);

    // The console's own GNSS is dropped while the master provides positions: no listener sees it.
    ASSERT_TRUE(road->feed(14, event(0, latLon(51.0, 4.0))));
    EXPECT_EQ(enginePosition(), QGeoCoordinate(50.0, 4.0));
    EXPECT_EQ(receivedTypes().size(), 1u);

    // A second datum from the master changes no mark.
    ASSERT_TRUE(road->feed(14, event(0, latLon(50.5, 4.0), "GPS-M", true)));
    // The count stays at 1 because the signal follows a change of the mark, not each datum from
    // the master.
    EXPECT_EQ(availability(), 1);

    // Event 66 clears the mark; the own sensor is taken again.
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{0, false}));
    EXPECT_FALSE(road->sensors()->getDataFromMasetrAvaliable().at(0));
    EXPECT_EQ(availability(), 2);
    // Clearing a mark that is already clear is silent as well, so the count stays at 2.
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{0, false}));
    EXPECT_EQ(availability(), 2);
    ASSERT_TRUE(road->feed(14, event(0, latLon(51.0, 4.0))));
    EXPECT_EQ(enginePosition(), QGeoCoordinate(51.0, 4.0));

    // A type absent from the map is added on first use.
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{26, true}));
    // Type 26 is not among the initial marks, and at() throws for a missing key, so reaching the
    // value already proves that it was added.
    EXPECT_TRUE(road->sensors()->getDataFromMasetrAvaliable().at(26));
}

TEST_F(SensorsDispatchTest, SlaveTakesRoutesAndTextsFromLocalSensorsOnly)
{
    auto rrt = std::make_shared<RouteSentenceRRT>();
    // The client keeps its events over the whole suite, hence the earlier count. The lambda
    // releases the client's mutex before anything is fed; holding it further could block the
    // delivery of the route.
    const size_t before = [] {
        std::lock_guard<std::mutex> lock(routeClient.mutex);
        return routeClient.events.size();
    }();
    // Codes 22 and 27 from the master are dropped before the listeners hear of them, whereas a
    // position from the master is taken by a slave.
    ASSERT_TRUE(road->feed(14, event(22, rrt, "ROUTE-M", true)));
    ASSERT_TRUE(road->feed(14, event(27, std::make_shared<AisTextMessage>(), "AIS-M", true)));
    EXPECT_TRUE(receivedTypes().empty());
    ASSERT_TRUE(road->feed(14, event(22, rrt, "ROUTE1")));
    std::lock_guard<std::mutex> lock(routeClient.mutex);
    EXPECT_EQ(routeClient.events.size(), before + 1);
    EXPECT_EQ(receivedTypes(), std::vector<int>{22});
}

TEST_F(SensorsDispatchTest, NoDataFromMasterResetsTheMarkedTypes)
{
    // Gives the heading a real value and the magnetic flag true, so that the reset to NaN and
    // false can be told from the state before it.
    ASSERT_TRUE(road->feed(14, event(7, heading(100.0, true, 'A'), "GYRO1")));
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{0, true}));
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{7, true}));
    ASSERT_EQ(availability(), 2);

    // Both marked types are reset by one call with one signal: the count goes from 2 to 3, not to
    // 4.
    road->sensors()->setNoDataFromMaster();
    EXPECT_FALSE(enginePosition().isValid());
    EXPECT_EQ(road->ownShip()->offsetX(), 99999.0f);
    EXPECT_TRUE(std::isnan(road->ownShip()->hdg()));
    EXPECT_FALSE(road->ownShip()->getIsHdgMagnetic());
    EXPECT_EQ(availability(), 3);
    for (const auto& [type, marked] : road->sensors()->getDataFromMasetrAvaliable()) {
        EXPECT_FALSE(marked) << type;
    }
    // Speed over ground was not marked: it keeps its value.
    EXPECT_EQ(engineAttribute(VesselSog), kSentinel);

    // No mark is left, so a second call changes nothing and sends no signal.
    road->sensors()->setNoDataFromMaster();
    EXPECT_EQ(availability(), 3);
}

TEST_F(SensorsDispatchTest, MasterConsoleFiltersAndMarksNothing)
{
    ecs_test::ScriptedMasterSlaveClient master(true);
    App::GetInstance()->setMasterSlaveClient(&master);
    // The role is read from the client during initialize(), so the client has to be set before
    // this call.
    road->sensors()->initialize();
    ASSERT_TRUE(road->sensors()->isMaster());

    ASSERT_TRUE(road->feed(14, event(0, latLon(50.0, 4.0), "GPS-M", true)));
    EXPECT_EQ(enginePosition(), QGeoCoordinate(50.0, 4.0));
    ASSERT_TRUE(road->feed(14, event(0, latLon(51.0, 4.0))));
    EXPECT_EQ(enginePosition(), QGeoCoordinate(51.0, 4.0));
    auto rrt = std::make_shared<RouteSentenceRRT>();
    ASSERT_TRUE(road->feed(14, event(22, rrt, "ROUTE-M", true)));
    // All three arrive: on a master console neither the fromMaster flag nor an earlier datum from
    // another source holds anything back.
    EXPECT_EQ(receivedTypes(), (std::vector<int>{0, 0, 22}));
    EXPECT_EQ(availability(), 0);
    for (const auto& [type, marked] : road->sensors()->getDataFromMasetrAvaliable()) {
        EXPECT_FALSE(marked) << type;
    }
}

// The master/slave handler's isMasterChanged reaches this slot; a change of role touches no mark.
TEST_F(SensorsDispatchTest, RoleChangesFollowTheSlot)
{
    // Called by name, this works only while setIsMaster stays known to Qt's meta-object system;
    // otherwise invokeMethod returns false.
    ASSERT_TRUE(QMetaObject::invokeMethod(road->sensors(), "setIsMaster", Q_ARG(bool, true)));
    EXPECT_TRUE(road->sensors()->isMaster());
    ASSERT_TRUE(road->feed(14, event(7, heading(5.0, false, 'A'), "GYRO-M", true)));
    // Data flagged as the master's leaves no mark while the console is itself the master. The same
    // kind of event marks type 7 further down, once the role is slave again.
    EXPECT_FALSE(road->sensors()->getDataFromMasetrAvaliable().at(7));
    ASSERT_TRUE(QMetaObject::invokeMethod(road->sensors(), "setIsMaster", Q_ARG(bool, false)));
    EXPECT_FALSE(road->sensors()->getDataFromMasetrAvaliable().at(7));
    ASSERT_TRUE(road->feed(14, event(7, heading(6.0, false, 'A'), "GYRO-M", true)));
    EXPECT_TRUE(road->sensors()->getDataFromMasetrAvaliable().at(7));
    EXPECT_EQ(availability(), 1);
}

TEST_F(SensorsDispatchTest, MissingRoleHandlerLeavesTheConsoleASlave)
{
    EXPECT_FALSE(road->sensors()->isMaster());
    const auto marks = road->sensors()->getDataFromMasetrAvaliable();
    // The size and the lookups together pin the exact set: the list below has 20 different types,
    // so no other type can be present.
    EXPECT_EQ(marks.size(), 20u);
    for (int type : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 20, 21, 30}) {
        EXPECT_EQ(marks.count(type), 1u) << type;
    }
}

// A source switch to no sensor resets the values of its type; a manual source resets nothing.
TEST_F(SensorsDispatchTest, SwitchResets)
{
    // Goes through each code from 0 to 22 with both sources, so the codes that reset nothing are
    // checked as closely as those that do.
    for (int code = 0; code <= 22; ++code) {
        for (const std::string source : {"MAN", ""}) {
            SCOPED_TRACE("code " + std::to_string(code) + " source '" + source + "'");
            // Needed on each pass, because a reset leaves NaN or an invalid position that would
            // hide the effect of the next one.
            setBaseline();
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                switched.clear();
            }
            SwitchSensor s;
            s.dataType = code;
            s.sourceId = source;
            ASSERT_TRUE(road->feed(13, s));
            {
                std::lock_guard<std::mutex> lock(recordMutex);
                ASSERT_EQ(switched.size(), 1u);
                EXPECT_EQ(switched[0].sourceId, source);
            }
            const bool reset = source.empty();
            // Expects NaN after a reset and the untouched sentinel otherwise. With code 3 and no
            // source, for example, course and speed over ground become NaN while the heading must
            // still read -7.
            auto attributeReset = [&](int attribute, bool expected) {
                const double v = engineAttribute(attribute);
                if (expected) {
                    EXPECT_TRUE(std::isnan(v)) << attribute;
                } else {
                    EXPECT_EQ(v, kSentinel) << attribute;
                }
            };
            EXPECT_EQ(enginePosition().isValid(), !(reset && code == 0));
            attributeReset(VesselCog, reset && code == 3);
            attributeReset(VesselSog, reset && code == 3);
            attributeReset(VesselHdg, reset && code == 7);
            EXPECT_EQ(road->ownShip()->getIsHdgMagnetic(), !(reset && code == 7));
            attributeReset(VesselStw, reset && code == 20);
            attributeReset(VesselCtw, reset && code == 20);
            attributeReset(VesselRot, reset && code == 21);
            const auto datum = road->ownShip()->getDatumData();
            // A lost datum source does not leave a null pointer: the own ship gets a new record
            // that reports isNoDatum(), so readers can go on using it.
            if (reset && code == 2) {
                ASSERT_NE(datum, nullptr);
                EXPECT_NE(datum, baselineDatum);
                EXPECT_TRUE(datum->isNoDatum());
            } else {
                EXPECT_EQ(datum, baselineDatum);
            }
        }
    }
}

// The sounder whose depth or water temperature came last is the one in use, with or without
// the echogram; losing the depth or the temperature source leaves none.
TEST_F(SensorsDispatchTest, CurrentEchoSounderFollowsTheSender)
{
    using velmora::ecs::settings::EchoSettings;
    EchoSettings* echo = App::GetInstance()->GetSettings()->echoSettings();
    ASSERT_NE(echo, nullptr);
    auto current = [echo] { return echo->getSetting(EchoSettings::CURRENT_ECHOSOUNDER).toString().toStdString(); };
    auto depth = [](int kind) {
        auto r = std::make_shared<EchoDepth>();
        // Both depths are filled in below whatever the kind is, so the kind alone decides whether
        // the sender becomes the current sounder: 1 and 2 do, 3 does not.
        r->kind = kind;
        r->dbtMetres = 12.0;
        r->dptDepth = 12.0;
        return r;
    };
    auto temperature = std::make_shared<EchoWaterTemperature>();
    temperature->celsius = 9.5;
    struct Row {
        const char* name;
        SensorDataEvent event;
        const char* expected;
    };
    const Row rows[] = {
        {"DBT from echo-2", event(10, depth(2), "echo-2"), "echo-2"},
        {"DPT from echo-3", event(10, depth(1), "echo-3"), "echo-3"},
        {"water temperature from echo-2", event(12, temperature, "echo-2"), "echo-2"},
        {"a depth of another kind", event(10, depth(3), "echo-3"), "echo-1"},
    };
    velmora::ecs::gui::GuiBase* gui = App::GetInstance()->GetGui();
    // Kept so that the pointer can be put back at the end. The second pass sets it to null to show
    // that the setting does not depend on the echogram's model.
    auto* const model = gui->m_echoSounderDiagramModel;
    for (const bool withModel : {true, false}) {
        gui->m_echoSounderDiagramModel = withModel ? model : nullptr;
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (withModel ? "" : ", no echogram"));
            // Starts each row from a third name. A row that changes nothing then reads echo-1, as
            // the depth of kind 3 must.
            echo->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, QString("echo-1"));
            ASSERT_TRUE(road->feed(14, row.event));
            EXPECT_EQ(current(), std::string(row.expected));
        }
        for (int code : {10, 12}) {
            SCOPED_TRACE("source of " + std::to_string(code) + " lost" + (withModel ? "" : ", no echogram"));
            echo->setSetting(EchoSettings::CURRENT_ECHOSOUNDER, QString("echo-1"));
            // The source is left unset, which makes this the loss of the sounder and not a change
            // to another one.
            SwitchSensor lost;
            lost.sensorType = SensorType::Echo;
            lost.dataType = code;
            ASSERT_TRUE(road->feed(13, lost));
            EXPECT_EQ(current(), "");
        }
    }
    gui->m_echoSounderDiagramModel = model;
}

TEST_F(SensorsDispatchTest, HdopAlert)
{
    using Op = platform::AlertsManagerStandIn::Operation;
    auto hdopEvent = [](float value) {
        auto r = std::make_shared<GnssHdop>();
        r->hdop = value;
        return event(4, r);
    };
    auto hdopCalls = [](Op op) {
        int n = 0;
        for (const auto& call : road->alerts->calls()) {
            n += call.operation == op && call.name == "HDOP" && call.alertId == 3056 ? 1 : 0;
        }
        return n;
    };
    // The key may already exist from an earlier datum; it is made at most once.
    ASSERT_TRUE(road->feed(14, hdopEvent(4.0f)));
    const int rectified = hdopCalls(Op::Rectify);
    const int raised = hdopCalls(Op::Raise);
    EXPECT_GE(rectified, 1);
    ASSERT_TRUE(road->feed(14, hdopEvent(4.01f)));
    EXPECT_EQ(hdopCalls(Op::Raise), raised + 1);
    ASSERT_TRUE(road->feed(14, hdopEvent(7.5f)));
    // The alert is already raised here, and a further high value raises it again: there is one
    // call for each such datum.
    EXPECT_EQ(hdopCalls(Op::Raise), raised + 2);
    // NaN is not greater than any limit, so a missing HDOP rectifies the alert instead of raising
    // it, and the own ship still takes the NaN.
    ASSERT_TRUE(road->feed(14, hdopEvent(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(hdopCalls(Op::Rectify), rectified + 1);
    EXPECT_EQ(hdopCalls(Op::CreateAlertKey), 1);
    EXPECT_TRUE(std::isnan(road->ownShip()->hdop()));

    // Raises the alert once more after the NaN has rectified it, so that the snapshot has an entry
    // to look at.
    ASSERT_TRUE(road->feed(14, hdopEvent(5.0f)));
    bool found = false;
    for (const auto& alert : road->alerts->snapshot()) {
        if (alert.name == "HDOP" && alert.alertId == 3056) {
            found = true;
            EXPECT_EQ(alert.priority, 0);
            EXPECT_EQ(alert.category, 1);
            EXPECT_EQ(alert.shortText, L"HDOP exceeded");
            EXPECT_EQ(alert.title, L"HDOP exceeded");
            EXPECT_EQ(alert.description, L"HDOP exceeded");
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(SensorsDispatchTest, RmsFollowsTheSettingAndNeedsTheSettings)
{
    auto* vessel = App::GetInstance()->GetSettings()->vesselSettings();
    using VS = velmora::ecs::settings::VesselSettings;
    auto rms = std::make_shared<GnssDeviation>();
    rms->rms = 4.5f;
    // With the setting off, the datum must leave the sentinel in place. The same record is then
    // fed with the setting on, so the setting is the one difference between the two steps.
    vessel->setSetting(VS::RMS_FROM_SENSOR, false, false);
    ASSERT_TRUE(road->feed(14, event(5, rms)));
    EXPECT_EQ(road->ownShip()->rms(), kSentinel);
    vessel->setSetting(VS::RMS_FROM_SENSOR, true, false);
    ASSERT_TRUE(road->feed(14, event(5, rms)));
    EXPECT_EQ(road->ownShip()->rms(), 4.5);
}

TEST_F(SensorsDispatchTest, ManualHeadingAndSpeedAtStart)
{
    // The script has to be in place before initialize(), which asks for the manual values. It is
    // withdrawn right after, or the SetUp of later tests would apply them again.
    road->sensorManager->scriptManual({true, 123.4}, {true, 10.5});
    road->sensors()->initialize();
    road->sensorManager->scriptManual({false, 0.0}, {false, 0.0});

    EXPECT_EQ(road->ownShip()->hdg(), 123.4);
    EXPECT_EQ(road->ownShip()->getCompassModeIndicator(), 'M');
    EXPECT_FALSE(road->ownShip()->getIsHdgMagnetic());
    EXPECT_EQ(road->ownShip()->stw(), 10.5);
    EXPECT_EQ(road->ownShip()->ctw(), 361.0);
    std::lock_guard<std::mutex> lock(recordMutex);
    // SetUp emptied the recorders, so these entries come from the initialize() above. Heading is
    // handled before speed, and each is announced both as a switch to the source MAN and as a
    // datum.
    ASSERT_EQ(switched.size(), 2u);
    EXPECT_EQ(switched[0].dataType, 7);
    EXPECT_EQ(switched[0].sensorType, SensorType::Heading);
    EXPECT_EQ(switched[0].sourceId, "MAN");
    EXPECT_EQ(switched[1].dataType, 20);
    EXPECT_EQ(switched[1].sourceId, "MAN");
    EXPECT_EQ(received, (std::vector<int>{7, 20}));
    // The manual values reset nothing: the position stays.
    EXPECT_EQ(enginePosition(), kBaseline);
}

TEST_F(SensorsDispatchTest, ConfigurationChangesReachTheListeners)
{
    int seen = -1;
    auto connection = QObject::connect(
        road->sensors(), &velmora::ecs::sensorsProc::Sensors::sensorConfigChanged, road->sensors(),
        [&seen](const SensorConfig& config) { seen = config.type; }, Qt::DirectConnection);
    SensorConfig config;
    config.type = SensorType::Echo;
    // This 20 is the number of the event, not the data code 20 that stands for speed through water
    // inside event 14.
    ASSERT_TRUE(road->feed(20, config));
    // The lambda writes to a local variable while the sensors object lives on, so the connection
    // has to end before the test does.
    QObject::disconnect(connection);
    EXPECT_EQ(seen, SensorType::Echo);
}

// Receivers on the GUI thread get the records queued, each with its own copy.
TEST_F(SensorsDispatchTest, GuiThreadListenersReceiveQueuedCopies)
{
    // Lives on the test's thread. Signals sent from the dispatcher's thread are therefore queued
    // to it, and the vectors below need no lock because the lambdas run on this thread.
    QObject receiver;
    std::vector<SensorDataEvent> data;
    std::vector<SwitchSensor> switches;
    std::vector<std::shared_ptr<GnssDatumData>> datums;
    std::vector<GnssModeIndicator> modes;
    bool offThread = false;
    // Remembers a call on the wrong thread, however many follow, and leaves the verdict to one
    // check after the wait.
    auto onGui = [&] { offThread = offThread || QThread::currentThread() != receiver.thread(); };
    using velmora::ecs::sensorsProc::Sensors;
    using velmora::ecs::vessel::OwnShip;
    QObject::connect(road->sensors(), &Sensors::sensorDataReceived, &receiver,
                     [&](const SensorDataEvent& e) { onGui(); data.push_back(e); });
    QObject::connect(road->sensors(), &Sensors::sensorSwitched, &receiver,
                     [&](const SwitchSensor& sw) { onGui(); switches.push_back(sw); });
    QObject::connect(road->ownShip(), &OwnShip::gnssDataChanged, &receiver,
                     [&](std::shared_ptr<GnssDatumData> d) { onGui(); datums.push_back(d); });
    QObject::connect(road->ownShip(), &OwnShip::gnssModeIndicatorChanged, &receiver,
                     [&](GnssModeIndicator m) { onGui(); modes.push_back(m); });

    auto datum = std::make_shared<GnssDatumData>();
    datum->localDatum = 3;
    ASSERT_TRUE(road->feed(14, event(2, datum)));
    ASSERT_TRUE(road->feed(14, event(0, latLon(52.0, 5.0, 'R'))));
    SwitchSensor sw;
    sw.dataType = 9;
    sw.sourceId = "AIS2";
    ASSERT_TRUE(road->feed(13, sw));
    // Queued calls are delivered while this waits, not during feed. It has to wait for all the
    // kinds of notice, since they come from two different senders.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return data.size() == 2 && switches.size() == 1 && !datums.empty(); }));
    EXPECT_FALSE(offThread);
    // What is copied is the event; the record inside is shared, so the pointer is the one that was
    // fed.
    EXPECT_EQ(data[0].data, datum);
    EXPECT_EQ(data[1].dataType, 0);
    EXPECT_EQ(switches[0].sourceId, "AIS2");
    EXPECT_EQ(datums.back(), datum);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes.back(), 'R');
}

} // namespace
