#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlContext>
#include <QSignalSpy>
#include <QThread>
#include <QTimerEvent>

#include <atomic>
#include <cmath>
#include <thread>
#include <limits>
#include <optional>

#include "GUI/GuiBase.h"
#include "ManualTimeSource.h"
#include "SensorRoad.h"
#include "Sensors/UswRadioStationHandler.h"
#include "Sensors/UswTarget.h"
#include "Sensors/UswTargetInfo.h"
#include "Vessel/Targets.h"
#include "layers/SorrelTargetsLayerStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"
#include "sdk/IScene.h"
#include "sensors/SensorData.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::sensors::DistressAdditionalInfo;
using velmora::sensors::DistressInfo;
using velmora::sensors::SensorDataEvent;
using velmora::sensors::UswRadioTargetInfo;
namespace codes = ::sdk_codes;

namespace {

// NaN compares unequal even to itself, so checks for it go through std::isnan rather than
// EXPECT_EQ.
constexpr double kUswRadioStationHandlerNaN = std::numeric_limits<double>::quiet_NaN();

// The data type decides how the handler reads the payload: 25 goes with a station report, 23 with
// a distress alert and 24 with its expansion. The payload's class must match the number;
// addDistressInfo answers another number, such as 7, with a log line.
SensorDataEvent uswEvent(int dataType, std::shared_ptr<velmora::sensors::SensorData> data)
{
    SensorDataEvent e;
    e.dataType = dataType;
    e.data = std::move(data);
    e.sensorId = "USW1";
    return e;
}

// The default COG of 90 and SOG of 5 are relied on by the restart test, which expects 90 to come
// back from the file.
std::shared_ptr<UswRadioTargetInfo> report(uint64_t mmsi, double lat, double lon, double cog = 90.0, double sog = 5.0)
{
    auto r = std::make_shared<UswRadioTargetInfo>();
    r->mmsi = mmsi;
    r->lat = lat;
    r->lon = lon;
    r->cog = cog;
    r->sog = sog;
    return r;
}

// The position is given in whole degrees and minutes, by default 54° 10' and 10° 20', that is
// about 54.1667 and 10.3333. The quadrant sets the signs: 3 makes both latitude and longitude
// negative.
std::shared_ptr<DistressInfo> distress(uint64_t mmsi, int nature, int quadrant = 0, int latDeg = 54, int latMin = 10,
                                       int lonDeg = 10, int lonMin = 20)
{
    auto d = std::make_shared<DistressInfo>();
    d->mmsi = mmsi;
    d->nature = nature;
    d->quadrant = quadrant;
    d->latDeg = latDeg;
    d->latMin = latMin;
    d->lonDeg = lonDeg;
    d->lonMin = lonMin;
    // Both values are needed for the handler to keep the alert: with another format specifier, or
    // with expansion false, it is dropped and a later expansion finds nothing to complete.
    d->formatSpecifier = "12";
    d->expansion = true;
    return d;
}

// The extensions are ten-thousandths of a minute added to the alert's whole minutes: 5000 turns
// 30' into 30.5'. The MMSI must be that of the waiting alert.
std::shared_ptr<DistressAdditionalInfo> expansion(uint64_t mmsi, int latExt = 0, int lonExt = 0)
{
    auto a = std::make_shared<DistressAdditionalInfo>();
    a->mmsi = mmsi;
    a->latExt = latExt;
    a->lonExt = lonExt;
    return a;
}

// Fixture around one application shared by the suite. Tests must leave no alert or file behind
// that a later one could trip over; the table, the selection and the alert manager are reset here.
class UswRadioStationHandlerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        // The hook runs while the application starts and notes whether the handler already had its
        // directory at that moment. The flag is sticky: once true it stays true, and a handler not
        // yet published counts as not started.
        road->sensorManager->onManualHeading([] {
            if (UswRadioStationHandler* usw = App::GetInstance()->GetUswRadioStationHandler()) {
                handlerStartedBeforeSensors = handlerStartedBeforeSensors || !usw->directory().isEmpty();
            }
        });
        road->app.start([] { return App::GetInstance()->GetUswRadioStationHandler() != nullptr; });
        // The hook is taken out as soon as the start is over. By then the directory is set, so one
        // more call would turn the flag true and fail the start order test.
        road->sensorManager->onManualHeading({});
        clock = new ecs_test::ManualTimeSource(QDateTime::fromSecsSinceEpoch(1700000000));
        // From here the handler's time is 1700000000 s plus whatever the tests have advanced so
        // far; the clock is never set back between tests.
        handler()->setTimeSource(clock);
    }
    static void TearDownTestSuite()
    {
        // The handler must let go of the clock before the clock is deleted, and this has to happen
        // while the handler can still be reached through the application.
        handler()->setTimeSource(nullptr);
        delete road;
        road = nullptr;
        delete clock;
        clock = nullptr;
    }
    void SetUp() override
    {
        // Own ship is the reference for distance and bearing. At 54.0, 10.0 a target on the same
        // meridian lies due north, and each 0.1° of latitude is 6 nautical miles.
        road->ownShip()->SetPosition(54.0, 10.0, 0, 0, 0, 0);
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
    }
    void TearDown() override
    {
        // Empties the table: nothing is in distress once ended, and all age out.
        for (const auto& target : all()) {
            // Ending a distress works on the current selection, so each target is selected in
            // turn. The loop runs over a copy of the table's handles, not over the table itself.
            App::GetInstance()->GetTargets()->selectTarget(target);
            handler()->stopSelectedTargetDistress();
        }
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
        // Two minutes is well past the 75 s within which a record not in distress is dropped.
        clock->advance(2 * 60 * 1000);
        ASSERT_TRUE(all().empty());
        App::GetInstance()->setAlertManager(road->alerts);
    }

    static UswRadioStationHandler* handler() { return App::GetInstance()->GetUswRadioStationHandler(); }
    // Gives null when the layer there is of another class; the tests use the result without
    // checking it.
    static platform::SorrelTargetsLayerStandIn* layer()
    {
        IScene* scene = App::GetInstance()->GetGui()->getScene("main");
        return dynamic_cast<platform::SorrelTargetsLayerStandIn*>(scene->getSDKScene()->getSceneLayer(14));
    }
    static std::vector<std::shared_ptr<ITarget>> all()
    {
        std::vector<std::shared_ptr<ITarget>> out;
        handler()->getAllTargets(out);
        return out;
    }
    // Null for an unknown MMSI, because getTarget then leaves its output as it was.
    static std::shared_ptr<ITarget> target(uint64_t mmsi)
    {
        std::shared_ptr<ITarget> out;
        handler()->getTarget(mmsi, out);
        return out;
    }
    static QString filePath() { return handler()->directory() + "/uswTargets.json"; }
    // Returns a copy of the alert as it stood at the call, or nullopt when none has that name. The
    // handler names its alerts "USW" followed by the MMSI.
    static std::optional<platform::AlertsManagerStandIn::Snapshot> alert(const std::string& name)
    {
        for (const auto& a : road->alerts->snapshot()) {
            if (a.name == name) {
                return a;
            }
        }
        return std::nullopt;
    }
    // Both halves are needed: the alert alone only waits, and the expansion makes the record and
    // raises the alarm. The calls bypass the dispatcher, so the record exists when this returns.
    static void raiseDistress(uint64_t mmsi, int nature)
    {
        handler()->handleDistressInfo(distress(mmsi, nature));
        handler()->handleDistressAdditionalInfo(expansion(mmsi));
    }
    static QVariant attribute(const std::shared_ptr<ITarget>& t, int code)
    {
        QVariant value;
        return t != nullptr && t->getAttributeValue(code, value) ? value : QVariant();
    }

    static ecs_test::SensorRoad* road;
    static ecs_test::ManualTimeSource* clock;
    // Whether the handler had started (taken its directory) when Sensors started.
    static inline std::atomic<bool> handlerStartedBeforeSensors{false};
};

ecs_test::SensorRoad* UswRadioStationHandlerTest::road = nullptr;
ecs_test::ManualTimeSource* UswRadioStationHandlerTest::clock = nullptr;

TEST_F(UswRadioStationHandlerTest, IsPublishedAndTheFirstStartFindsNoFile)
{
    EXPECT_EQ(App::GetInstance()->GetRootContext()->contextProperty("UswStationModel").value<QObject*>(), handler());
    // The line was logged during the start, when the directory held no table yet. It can still be
    // found here because the log is kept for the whole suite.
    EXPECT_TRUE(road->app.logger->contains("failed to load usw targets"));
    EXPECT_TRUE(handler()->directory().endsWith("/usw_radiostation"));
    EXPECT_TRUE(QDir(handler()->directory()).exists());
}

// The handler starts after the sensor processing, which has then taken the manual values the
// sensor manager holds.
TEST_F(UswRadioStationHandlerTest, StartsAfterTheSensorProcessing)
{
    // The second check gives the first its meaning: the directory is set by now, so an empty one
    // seen during the start meant that the handler had not started yet.
    EXPECT_FALSE(handlerStartedBeforeSensors.load());
    EXPECT_FALSE(handler()->directory().isEmpty());
}

TEST_F(UswRadioStationHandlerTest, StationReportsMakeTargetsUpdatedInPlace)
{
    // The logged flag separates two ways of refusing a report: the largest MMSI value and NaN
    // fields leave a log line, while a latitude out of range is dropped silently.
    struct Case {
        std::shared_ptr<UswRadioTargetInfo> report;
        bool logged;
        const char* what;
    };
    const Case invalid[] = {
        {report(std::numeric_limits<uint64_t>::max(), 54.1, 10.1), true, "no MMSI"},
        {report(273000001, kUswRadioStationHandlerNaN, 10.1), true, "NaN latitude"},
        {report(273000001, 54.1, 10.1, kUswRadioStationHandlerNaN), true, "NaN COG"},
        {report(273000001, 54.1, 10.1, 90.0, kUswRadioStationHandlerNaN), true, "NaN SOG"},
        {report(273000001, 95.0, 10.1), false, "latitude 95"},
    };
    for (const Case& c : invalid) {
        // Counted before and after each case, since the log also holds the lines of earlier cases.
        const size_t before = road->app.logger->count("; invalid target");
        handler()->handlePqzlsInfo(uswEvent(25, c.report));
        EXPECT_EQ(road->app.logger->count("; invalid target"), before + (c.logged ? 1 : 0)) << c.what;
        EXPECT_TRUE(all().empty()) << c.what;
    }
    // Through the sensor path on the dispatcher's thread.
    ASSERT_TRUE(road->feed(14, uswEvent(25, report(273000002, 54.1, 10.0, 45.0, 7.5))));
    // Same MMSI as the report before, so the one record is overwritten and the layer still shows a
    // single target. The checks that follow need the report to have been handled by the time
    // feed() returns.
    ASSERT_TRUE(road->feed(14, uswEvent(25, report(273000002, 54.2, 10.0, 50.0, 8.0))));
    ASSERT_EQ(all().size(), 1u);
    ASSERT_EQ(layer()->targets().size(), 1u);
    EXPECT_DOUBLE_EQ(layer()->targets()[0].position.latitude(), 54.2);
    const std::shared_ptr<ITarget> t = target(273000002);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(attribute(t, codes::TargetCog).toDouble(), 50.0);
    EXPECT_EQ(attribute(t, codes::TargetSog).toDouble(), 8.0);
    // -1 is the nature of a station that is not in distress.
    EXPECT_EQ(attribute(t, codes::TargetDistressNature).toInt(), -1);
    // From 54.0 to 54.2 on one meridian is 0.2° or 12 minutes of latitude, hence 12 nautical miles
    // at bearing 0.
    EXPECT_NEAR(attribute(t, codes::TargetDistance).toDouble(), 12.0, 0.1);
    EXPECT_NEAR(attribute(t, codes::TargetTrueBearing).toDouble(), 0.0, 0.01);
    EXPECT_FALSE(handler()->hasDistressTarget());
    // Unknown MMSI: false and the handle untouched.
    std::shared_ptr<ITarget> untouched = t;
    EXPECT_FALSE(handler()->getTarget(1234, untouched));
    EXPECT_EQ(untouched, t);
}

TEST_F(UswRadioStationHandlerTest, ADistressAlertWaitsForItsExpansion)
{
    QSignalSpy banner(handler(), &UswRadioStationHandler::hasDistressTargetChanged);
    // The banner's flag changes on the GUI thread, where QML binds to it, though the reports
    // arrive on the dispatcher's.
    std::atomic<bool> changedElsewhere{false};
    // Ties the connection's life to this test. Being declared after the flag, it is destroyed
    // first, so the lambda can't be called once the flag it refers to is gone.
    QObject guard;
    // A direct connection runs the lambda on the thread that emits the signal. A queued one would
    // run it on the GUI thread whatever the emitter was, and the check would prove nothing.
    QObject::connect(
        handler(), &UswRadioStationHandler::hasDistressTargetChanged, &guard,
        [&changedElsewhere] {
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                changedElsewhere = true;
            }
        },
        Qt::DirectConnection);
    // Quadrant 3, 50° 30' and 4° 15'. With the extension of 5000 below, the latitude becomes -(50
    // + 30.5 / 60), about -50.5083, and the longitude -4.25.
    auto info = distress(273000010, 5, 3, 50, 30, 4, 15);
    ASSERT_TRUE(road->feed(14, uswEvent(23, info)));
    EXPECT_TRUE(all().empty());
    // Another MMSI's expansion does nothing.
    handler()->handleDistressAdditionalInfo(expansion(273000011, 5000, 0));
    EXPECT_TRUE(all().empty());
    ASSERT_TRUE(road->feed(14, uswEvent(24, expansion(273000010, 5000, 0))));
    ASSERT_EQ(all().size(), 1u);
    QGeoCoordinate position;
    ASSERT_TRUE(target(273000010)->getPosition(position));
    EXPECT_NEAR(position.latitude(), -(50 + 30.5 / 60), 1e-12);
    EXPECT_NEAR(position.longitude(), -(4 + 15.0 / 60), 1e-12);
    // A distress alert carries no course, so the attribute is present but NaN rather than 0.
    EXPECT_TRUE(std::isnan(attribute(target(273000010), codes::TargetCog).toDouble()));
    const auto sos = alert("USW273000010");
    ASSERT_TRUE(sos.has_value());
    EXPECT_EQ(sos->alertId, 3097);
    EXPECT_EQ(sos->priority, 2);
    EXPECT_EQ(sos->category, 1);
    EXPECT_EQ(sos->shortText, L"Vessel 273000010 SOS");
    EXPECT_EQ(sos->title, L"Vessel 273000010 Sinking");
    EXPECT_EQ(sos->description, L"Vessel 273000010 Sinking");
    // The flag is changed on the GUI thread after the dispatcher's report, so it may lag behind
    // the record and has to be waited for.
    EXPECT_TRUE(ecs_test::waitUntil([] { return handler()->hasDistressTarget(); }));
    EXPECT_FALSE(changedElsewhere);
    // One change in all, from false to true; the expansion for the other MMSI must not have
    // emitted one.
    EXPECT_EQ(banner.count(), 1);
    // The pending alert was consumed.
    handler()->handleDistressAdditionalInfo(expansion(273000010, 0, 0));
    ASSERT_TRUE(target(273000010)->getPosition(position));
    EXPECT_NEAR(position.latitude(), -(50 + 30.5 / 60), 1e-12);
    // Without expansion or with another format nothing is kept.
    auto plain = distress(273000012, 1);
    plain->expansion = false;
    handler()->handleDistressInfo(plain);
    auto other = distress(273000013, 1);
    other->formatSpecifier = "16";
    handler()->handleDistressInfo(other);
    handler()->handleDistressAdditionalInfo(expansion(273000012));
    handler()->handleDistressAdditionalInfo(expansion(273000013));
    EXPECT_EQ(all().size(), 1u);
    // The payload doesn't matter here: the type 7 alone makes the handler log and ignore the
    // event.
    handler()->addDistressInfo(uswEvent(7, plain));
    EXPECT_TRUE(road->app.logger->contains("; Unknow info type"));
}

TEST_F(UswRadioStationHandlerTest, TheNatureNamesTheAlarm)
{
    struct Case {
        int nature;
        const wchar_t* text;
    };
    // The title is the vessel's name followed by the nature's text. Nature 11 has an empty text,
    // which leaves the trailing space, while 13 and -5 have none and fall back to "SOS".
    const Case cases[] = {{11, L"Vessel 273000021 "}, {13, L"Vessel 273000021 SOS"}, {-5, L"Vessel 273000021 SOS"},
                          {0, L"Vessel 273000021 Fire, explosion"}};
    for (const Case& c : cases) {
        // The same MMSI each time: a new alert replaces the text of the earlier alarm and reuses
        // the record, so one target remains after four rounds.
        raiseDistress(273000021, c.nature);
        const auto sos = alert("USW273000021");
        ASSERT_TRUE(sos.has_value()) << c.nature;
        EXPECT_EQ(sos->title, c.text) << c.nature;
        EXPECT_EQ(sos->description, c.text) << c.nature;
        // The short text doesn't depend on the nature.
        EXPECT_EQ(sos->shortText, L"Vessel 273000021 SOS") << c.nature;
    }
    EXPECT_EQ(all().size(), 1u);
}

TEST_F(UswRadioStationHandlerTest, AnEndedDistressAgesOutWithin60To75Seconds)
{
    raiseDistress(273000031, 2);
    // In distress it never ages.
    clock->advance(10 * 60 * 1000);
    ASSERT_EQ(all().size(), 1u);
    EXPECT_TRUE(handler()->hasDistressTarget());

    App::GetInstance()->GetTargets()->selectTarget(target(273000031));
    ASSERT_EQ(layer()->selected(), 273000031u);
    // Clears the alarm and the banner flag at once, but the record stays and begins to age from
    // here.
    handler()->stopSelectedTargetDistress();
    EXPECT_FALSE(alert("USW273000031").has_value());
    EXPECT_FALSE(handler()->hasDistressTarget());
    ASSERT_EQ(all().size(), 1u);
    // A tick at most 15 s after 60 s have passed takes it.
    clock->advance(60 * 1000);
    // The limit is strict: a record exactly 60 s old is kept, and a later tick removes it.
    EXPECT_EQ(all().size(), 1u) << "not older than 60 s yet";
    clock->advance(15 * 1000);
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(layer()->targets().empty());
}

TEST_F(UswRadioStationHandlerTest, AGoneRecordsTargetAnswersOnlyItsTypeAndSource)
{
    handler()->handlePqzlsInfo(uswEvent(25, report(273000041, 54.1, 10.1)));
    // This handle is held on purpose beyond the life of its record, to see what it answers
    // afterwards.
    const std::shared_ptr<ITarget> t = target(273000041);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->isEqual(target(273000041)));
    // The same MMSI in a target of another class is not equal.
    EXPECT_FALSE(t->isEqual(std::make_shared<platform::AisTargetStandIn>(273000041, QGeoCoordinate(),
                                                                          std::map<int, QVariant>{})));
    // The value is preset so that the check after the call can show that a refused attribute
    // leaves the caller's variable alone.
    QVariant value(42);
    EXPECT_FALSE(t->getAttributeValue(codes::TargetName, value));
    EXPECT_EQ(value, QVariant(42));
    // Selection is read from the shared Targets object, so the same handle answers differently as
    // soon as the selection changes.
    EXPECT_EQ(attribute(t, codes::TargetSelected), QVariant(false));
    App::GetInstance()->GetTargets()->selectTarget(t);
    EXPECT_EQ(attribute(t, codes::TargetSelected), QVariant(true));
    App::GetInstance()->GetTargets()->selectTarget(nullptr);

    clock->advance(90 * 1000);
    ASSERT_TRUE(all().empty());
    uint64_t id = 0;
    QGeoCoordinate position;
    EXPECT_FALSE(t->getId(id));
    EXPECT_FALSE(t->getPosition(position));
    EXPECT_FALSE(t->getAttributeValue(codes::TargetMmsi, value));
    // With the record gone there is nothing left to compare, so the handle isn't even equal to
    // itself.
    EXPECT_FALSE(t->isEqual(t));
    // Type and source name are the same for all the handler's targets and need no record.
    EXPECT_EQ(t->getType(), 2);
    EXPECT_EQ(t->getSourceName(), "DSC");
    EXPECT_FALSE(t->resetPastTrack());
}

TEST_F(UswRadioStationHandlerTest, TheFileKeepsTheTableAcrossARestart)
{
    raiseDistress(273000051, 3);
    handler()->handlePqzlsInfo(uswEvent(25, report(273000052, 54.3, 10.3)));
    ASSERT_TRUE(handler()->saveJson());

    // Any JSON reader takes it; the numbers too large for a double are strings.
    QProcess tool;
    // Needs python3 on the search path; without it the wait below fails. The tool exits with a
    // non-zero code on invalid JSON and otherwise prints what it parsed, which is then read
    // instead of the file.
    tool.start("python3", {"-m", "json.tool", filePath()});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QJsonArray saved = QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
    ASSERT_EQ(saved.size(), 2);
    const QJsonObject first = saved.at(0).toObject();
    EXPECT_EQ(first.value("mmsi"), QJsonValue("273000051"));
    EXPECT_TRUE(first.value("time").isString());
    // JSON has no NaN, so the unknown COG and SOG of a distress record are written as null.
    EXPECT_TRUE(first.value("cog").isNull());
    EXPECT_TRUE(first.value("sog").isNull());
    EXPECT_EQ(first.value("distCode").toInt(), 3);

    // The restart: the stored distress raises its alarm again, its COG and SOG now 0.
    road->alerts->removeAlert(road->alerts->createAlertKey("", "USW273000051", 3097));
    ASSERT_TRUE(handler()->readJson());
    // Reading replaces the table, so the two stored records don't add to the two already there.
    ASSERT_EQ(all().size(), 2u);
    EXPECT_TRUE(alert("USW273000051").has_value());
    // A null in the file reads as 0, unlike a key that is missing, which gives NaN.
    EXPECT_EQ(attribute(target(273000051), codes::TargetCog), QVariant(0.0));
    EXPECT_EQ(attribute(target(273000051), codes::TargetSog), QVariant(0.0));
    EXPECT_EQ(attribute(target(273000052), codes::TargetCog), QVariant(90.0));
}

TEST_F(UswRadioStationHandlerTest, EntriesAreReadKeyByKey)
{
    QFile file(filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Five entries, three of which load. The second has no "lon" and is skipped, as is the bare 7,
    // which is no object. The others load with defaults for values of the wrong type: the numeric
    // MMSI becomes 0 and the latitude "x" becomes 0.0.
    file.write(R"([
        {"mmsi": 273000061, "lat": 54.1, "lon": 10.1, "time": "1700000000"},
        {"mmsi": "273000062", "lat": 54.2, "time": "1700000000"},
        {"mmsi": "273000063", "lat": 54.3, "lon": 10.3, "distCode": 3, "time": "1700000000"},
        {"mmsi": "273000064", "lat": "x", "lon": 10.4, "time": "1700000000"},
        7
    ])");
    file.close();
    ASSERT_TRUE(handler()->readJson());
    const auto loaded = all();
    ASSERT_EQ(loaded.size(), 3u);
    // Preset to 1 so that the 0 checked below must come from the record.
    uint64_t id = 1;
    ASSERT_TRUE(loaded[0]->getId(id));
    EXPECT_EQ(id, 0u) << "a numeric mmsi reads as 0";
    // No "cog" key at all in this entry, so the course stays NaN, and the nature likewise stays
    // -1.
    EXPECT_TRUE(std::isnan(attribute(loaded[0], codes::TargetCog).toDouble()));
    EXPECT_EQ(attribute(loaded[0], codes::TargetDistressNature).toInt(), -1);
    EXPECT_EQ(attribute(loaded[1], codes::TargetDistressNature).toInt(), 3);
    EXPECT_TRUE(alert("USW273000063").has_value());
    QGeoCoordinate position;
    ASSERT_TRUE(loaded[2]->getPosition(position));
    EXPECT_EQ(position.latitude(), 0.0);

    // A file that does not parse is kept aside.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[{\"mmsi\": ");
    file.close();
    // True even though nothing could be parsed: the broken file is renamed, and the table is left
    // empty rather than keeping the three records loaded above.
    ASSERT_TRUE(handler()->readJson());
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(QFile::exists(filePath() + ".bad"));
    EXPECT_FALSE(QFile::exists(filePath()));
    // The directory is shared by the suite, and the next test checks for a file of this name.
    QFile::remove(filePath() + ".bad");
}

// The distress table is never read through a link nor from a FIFO, and never written
// through a link: what stands there goes aside and the table is written as a file.
TEST_F(UswRadioStationHandlerTest, TheFileIsNeverReadOrWrittenThroughAnOddEntry)
{
    const QString outside = QDir(handler()->directory()).filePath("../outside-usw.json");
    // Hides the fixture's target() helper for the rest of this test.
    QFile target(outside);
    ASSERT_TRUE(target.open(QIODevice::WriteOnly | QIODevice::Truncate));
    target.write(R"([{"mmsi": "273000071", "lat": 54.1, "lon": 10.1, "time": "1700000000"}])");
    target.close();
    // The same text as written above, kept for comparing at the end that the file outside is
    // unchanged.
    const QByteArray outsideText = R"([{"mmsi": "273000071", "lat": 54.1, "lon": 10.1, "time": "1700000000"}])";
    const QByteArray path = QFile::encodeName(filePath());
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a symlink");
        // Earlier tests may have left a table here, and both mkfifo and symlink fail when the name
        // is taken.
        QFile::remove(filePath());
        ASSERT_EQ(fifo ? ::mkfifo(path.constData(), 0644) : ::symlink(QFile::encodeName(outside).constData(), path.constData()), 0);
        ASSERT_TRUE(handler()->readJson());
        EXPECT_TRUE(all().empty());
        // exists() follows links and is false for a dangling one, so the link itself is asked
        // about separately.
        EXPECT_FALSE(QFileInfo::exists(filePath()) || QFileInfo(filePath()).isSymLink());
        EXPECT_TRUE(QFileInfo(filePath() + ".bad").isSymLink() || QFileInfo(filePath() + ".bad").exists());
        // Removes the link or FIFO itself, not the file the link points to, so the next round
        // starts without a leftover that would satisfy its check.
        QFile::remove(filePath() + ".bad");
    }

    // The second half covers writing: the name is free again because the last read moved the FIFO
    // aside.
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), path.constData()), 0);
    raiseDistress(273000072, 3);
    ASSERT_TRUE(handler()->saveJson());
    EXPECT_FALSE(QFileInfo(filePath()).isSymLink());
    EXPECT_TRUE(QFileInfo(filePath() + ".bad").isSymLink());
    EXPECT_TRUE(road->app.logger->contains("not written through: moved aside as " + filePath().toStdString() + ".bad"));
    QFile check(outside);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), outsideText);
    // An unreadable file gives an empty array, so the size check below fails instead of the test
    // going on with stale data.
    const QJsonArray saved = [&] {
        QFile file(filePath());
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).array() : QJsonArray();
    }();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved.at(0).toObject().value("mmsi"), QJsonValue("273000072"));
    QFile::remove(filePath() + ".bad");
    QFile::remove(outside);
}

TEST_F(UswRadioStationHandlerTest, ARecordDyingWithoutTheAlertManagerLeavesTheAlarm)
{
    raiseDistress(273000071, 1);
    ASSERT_TRUE(alert("USW273000071").has_value());
    // With no alert manager, ending the distress can't withdraw the alarm. The record must still
    // leave distress, age out and vanish from the layer.
    App::GetInstance()->setAlertManager({});
    App::GetInstance()->GetTargets()->selectTarget(target(273000071));
    handler()->stopSelectedTargetDistress();
    App::GetInstance()->GetTargets()->selectTarget(nullptr);
    clock->advance(90 * 1000);
    EXPECT_TRUE(all().empty());
    EXPECT_TRUE(layer()->targets().empty());
    EXPECT_TRUE(alert("USW273000071").has_value());
    App::GetInstance()->setAlertManager(road->alerts);
    road->alerts->removeAlert(road->alerts->createAlertKey("", "USW273000071", 3097));
}

TEST_F(UswRadioStationHandlerTest, TheBannerClickCentresOnTheFirstRecord)
{
    // Goes in first, at 54.4, 10.4. The distress record after it has the default position, about
    // 54.1667, 10.3333, far enough away for the tolerance to tell which of the two was centred on.
    handler()->handlePqzlsInfo(uswEvent(25, report(273000081, 54.4, 10.4)));
    raiseDistress(273000082, 4);
    handler()->centerOnFirstDistressTarget();
    QGeoCoordinate centre;
    ASSERT_TRUE(App::GetInstance()->GetGui()->getScene("main")->getSDKScene()->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 54.4, 1e-6);
    EXPECT_NEAR(centre.longitude(), 10.4, 1e-6);
}

TEST_F(UswRadioStationHandlerTest, TheSelectedTargetsDataAddBearingAndDistance)
{
    // With nothing selected the map is empty rather than filled with defaults.
    EXPECT_TRUE(handler()->getSelectedTargetData().isEmpty());
    handler()->handlePqzlsInfo(uswEvent(25, report(273000091, 54.1, 10.0, 12.0, 3.0)));
    App::GetInstance()->GetTargets()->selectTarget(target(273000091));
    const QVariantMap data = handler()->getSelectedTargetData();
    EXPECT_EQ(data.value("mmsi").toULongLong(), 273000091u);
    EXPECT_EQ(data.value("cog").toDouble(), 12.0);
    EXPECT_EQ(data.value("distCode").toInt(), -1);
    // 0.1° of latitude north of own ship is 6 nautical miles. Distance and bearing are worked out
    // from own ship's position; the report doesn't contain them.
    EXPECT_NEAR(data.value("dist").toDouble(), 6.0, 0.05);
    EXPECT_NEAR(data.value("brg").toDouble(), 0.0, 0.01);
    EXPECT_EQ(data.size(), 9);
}

} // namespace

namespace {

// The dispatcher's reports, the targets worker's look-ups and the GUI thread's selection and
// table all at once.
TEST_F(UswRadioStationHandlerTest, ReportsWorkerAndGuiShareTheTable)
{
    std::atomic<bool> done{false};
    std::thread dispatcher([&] {
        for (int i = 0; i < 400; ++i) {
            // The 400 rounds go over 20 MMSIs again and again. Every tenth round sends a distress,
            // which falls on the MMSIs ending in 00 and 10; the other 18 get station reports only.
            const uint64_t mmsi = 273100000 + static_cast<uint64_t>(i % 20);
            if (i % 10 == 0) {
                // Alert and expansion follow each other on the same thread, so no other alert can
                // come between the two.
                handler()->addDistressInfo(uswEvent(23, distress(mmsi, i % 13)));
                handler()->addDistressInfo(uswEvent(24, expansion(mmsi)));
            } else {
                handler()->handlePqzlsInfo(uswEvent(25, report(mmsi, 54.0 + (i % 7) * 0.01, 10.0, i % 360, 5.0)));
            }
        }
        done = true;
    });
    velmora::ecs::vessel::Targets* targets = App::GetInstance()->GetTargets();
    int rounds = 0;
    // Goes on until the reports are finished, and for at least 20 rounds in case the other thread
    // is done early.
    while (!done || rounds < 20) {
        const auto stations = all();
        if (!stations.empty()) {
            // The handle comes from a copy of the table taken this round, while the dispatcher may
            // be changing the record behind it.
            targets->selectTarget(stations[static_cast<size_t>(rounds) % stations.size()]);
            QVariant value;
            stations.front()->getAttributeValue(codes::TargetDistance, value);
        }
        targets->processNow();
        handler()->getSelectedTargetData();
        // Lets the changes queued for the GUI thread run while reports are still coming in.
        QCoreApplication::processEvents();
        ++rounds;
    }
    // The thread uses local variables by reference, so it must have ended before they go; it also
    // makes the count below final. The clock stands still during this test, so none of the 20
    // records has aged out.
    dispatcher.join();
    EXPECT_EQ(all().size(), 20u);
    targets->selectTarget(nullptr);
}

} // namespace
