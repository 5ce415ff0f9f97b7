/*
 * Feeds GNSS times to the published time-setting model and reads from a recorded call list which
 * maintenance commands it started. A manual clock stands for the system time, and the GNSS times
 * are given as offsets from its starting point, so each difference is exact. The application, the
 * TZ and PATH variables and the time of the last attempt outlast a single test, which is why SetUp
 * resets the attempt and hands in a new clock. Commands run detached, so their effects are polled
 * for.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "GUI/Other/commonmodel.h"
#include "GUI/Settings/TimeSettingModel.h"
#include "ManualTimeSource.h"
#include "Sensors/Sensors.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "sensors/SensorData.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
using velmora::ecs::gui::TimeSettingModel;
using velmora::ecs::settings::EcsSettings;
using velmora::sensors::GnssDatetime;

namespace {

// A winter date, so that the local offset expected for St. John's is the one without daylight
// saving.
const QDateTime kNow(QDate(2026, 1, 15), QTime(12, 0, 0), Qt::UTC);

// The offset counts from kNow, not from the clock's present reading: once a test advances the
// clock, the difference the model sees shrinks by as much.
std::shared_ptr<GnssDatetime> gnss(qint64 offsetMs)
{
    auto time = std::make_shared<GnssDatetime>();
    time->utcMs = kNow.toMSecsSinceEpoch() + offsetMs;
    return time;
}

// The started application with sudo and the maintenance tool of the tests: sudo first on PATH,
// the tool under the system root, where it records its arguments.
class TimeSettingModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zone = qgetenv("TZ");
        // Set before the application starts, so that everything in it sees the same zone.
        qputenv("TZ", "America/St_Johns");
        started = new ecs_test::StartedApplication;
        started->start();
        bin = started->root.path() + "/bin";
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/sudo"), bin + "/sudo");
        path = qgetenv("PATH");
        // The old PATH stays behind the new directory, so only sudo is replaced and other programs
        // are still found.
        qputenv("PATH", bin.toUtf8() + ":" + path);
        const QString tools = started->systemRoot() + "/opt/velmora/zephra/bin";
        QDir().mkpath(tools);
        tool = tools + "/vlm-maintenance";
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/vlm-maintenance"), tool);
        QFile exit(tool + ".exit");
        exit.open(QIODevice::WriteOnly);
        exit.write("0");
    }
    static void TearDownTestSuite()
    {
        qputenv("PATH", path);
        delete started;
        started = nullptr;
        qputenv("TZ", zone);
    }
    void SetUp() override
    {
        QFile::remove(tool + ".calls");
        // The last attempt is static. Each test's clock starts at the same kNow, so without this
        // an attempt of the previous test would fall within the same minute and block this one.
        TimeSettingModel::resetLastAttempt();
        model()->setClock(&clock);
        model()->setSyncGnssTime5secsDiff(true);
    }
    // The clock is a fixture member and ends with the test, while the model lives on.
    void TearDown() override { model()->setClock(nullptr); }

    static TimeSettingModel* model()
    {
        return qobject_cast<TimeSettingModel*>(App::GetInstance()
                                                   ->GetGui()
                                                   ->engine()
                                                   ->rootContext()
                                                   ->contextProperty("TimeSettingModel")
                                                   .value<QObject*>());
    }
    // The tool's recorded calls once `count` are there (it runs detached).
    static QStringList calls(int count)
    {
        QStringList lines;
        // For a positive count this returns as soon as enough lines are there. After 30 seconds it
        // gives up and returns what was last read, so the caller's check fails with the lines at
        // hand.
        ecs_test::waitUntil(
            [&] {
                // The list does not exist until the tool first runs, which counts as no calls.
                QFile file(tool + ".calls");
                lines = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts)
                                                       : QStringList();
                return lines.size() >= count;
            },
            count == 0 ? 1000 : 30000);
        return lines;
    }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline QString bin;
    static inline QString tool;
    static inline QByteArray path;
    static inline QByteArray zone;
    ecs_test::ManualTimeSource clock{kNow};
};

TEST_F(TimeSettingModelTest, ClockIsSetBeyondFiveSecondsWithTheOptionOn)
{
    struct Case {
        qint64 offsetMs;
        bool option;
        int toolCalls;
    };
    // The limit itself, 5000 ms, is not enough; one millisecond more is, in either direction. With
    // the option off the same differences start nothing.
    const Case cases[] = {{5000, true, 0}, {5001, true, 1}, {-5001, true, 1}, {5001, false, 0}, {-5001, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offsetMs) + (c.option ? " on" : " off"));
        QFile::remove(tool + ".calls");
        // The clock stands still between the cases, so the third would otherwise be refused as a
        // second attempt within the minute.
        TimeSettingModel::resetLastAttempt();
        model()->setSyncGnssTime5secsDiff(c.option);
        model()->setGnssTime(gnss(c.offsetMs));
        EXPECT_EQ(calls(c.toolCalls).size(), c.toolCalls);
    }
}

TEST_F(TimeSettingModelTest, OneAttemptPerMinuteSharedWithManualRequests)
{
    model()->setGnssTime(gnss(10000));
    // Clock and GNSS time both move by ten seconds, so the difference is still ten seconds and
    // only the minute limit holds the second attempt back. The manual request is refused by the
    // same limit.
    clock.advance(10000);
    model()->setGnssTime(gnss(20000));
    EXPECT_FALSE(model()->synchronizeGNSSTime());
    EXPECT_EQ(calls(1).size(), 1);
    // A clock set back before the last attempt does not block the next.
    clock.setNow(kNow.addSecs(-3600));
    EXPECT_TRUE(model()->synchronizeGNSSTime());
    EXPECT_EQ(calls(2).size(), 2);
}

TEST_F(TimeSettingModelTest, TimeSetCarriesUtcAndTruncatedLocalOffset)
{
    // St. John's in winter: UTC-03:30.
    model()->setGnssTime(gnss(60000));
    const QStringList lines = calls(1);
    ASSERT_EQ(lines.size(), 1);
    // One minute past kNow, written in UTC although the process runs in local time. The offset
    // follows in minutes: -(3 * 60 + 30) = -210.
    EXPECT_EQ(lines.first(), "time_set 15-01-2026_12.01.00 -210");
}

TEST_F(TimeSettingModelTest, ZoneChangeTakesOnlyKnownZones)
{
    QSignalSpy changed(model(), &TimeSettingModel::timeZoneChangedSignal);
    EXPECT_TRUE(model()->changeTimeZone("Europe/Berlin"));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return changed.count() == 1; }));
    // The last text begins with a known zone, so the whole text has to match, not just its start.
    // None of these may add a line to the recorded calls.
    for (const char* bad : {"../../x", "x y", "", "Europe/Berlin; reboot"}) {
        EXPECT_FALSE(model()->changeTimeZone(bad)) << bad;
    }
    EXPECT_EQ(calls(1), QStringList({"timezone_set Europe/Berlin"}));
}

TEST_F(TimeSettingModelTest, GnssTimeTextFollowsDateFormat)
{
    TimeSettingModel fresh;
    EXPECT_EQ(fresh.getGnssTime(), "N/D");
    // SetUp has cleared the last attempt, so the refusal comes from the missing GNSS time and not
    // from the minute limit.
    EXPECT_FALSE(fresh.synchronizeGNSSTime());
    model()->setSyncGnssTime5secsDiff(false);
    model()->setGnssTime(gnss(0));
    EcsSettings* ecs = App::GetInstance()->GetSettings()->ecsSettings();
    const char* expected[] = {"12:00:00 15.01.2026 UTC", "12:00:00 2026.01.15 UTC", "12:00:00 01.15.2026 UTC"};
    for (int format = 0; format <= 2; ++format) {
        ecs->setSetting(EcsSettings::UNITS_DATE_FORMAT, format, false);
        // The time is not handed in again between formats: the text is built from the setting at
        // each call.
        EXPECT_EQ(model()->getGnssTime().toStdString(), expected[format]);
    }
    // The settings are shared, and the next test expects the day first.
    ecs->setSetting(EcsSettings::UNITS_DATE_FORMAT, 0, false);
}

TEST_F(TimeSettingModelTest, SensorsHandGnssTimeToTheModel)
{
    // The time sent below is an hour ahead and would start the tool with the option on.
    model()->setSyncGnssTime5secsDiff(false);
    velmora::sensors::SensorDataEvent event;
    event.dataType = 1;
    event.data = gnss(3600000);
    event.sensorId = "GPS1";
    App::GetInstance()->GetSensors()->setData(event);
    // 12:00 plus 3600000 ms is 13:00, shown in UTC whatever the local zone.
    EXPECT_EQ(model()->getGnssTime(), "13:00:00 15.01.2026 UTC");
}

} // namespace
