#include "DataServerFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <fstream>

#include "GUI/GuiBase.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using namespace velmora::sensors;
using ecs_test::sensor;
using Outcome = platform::SensorManagerStandIn::WriteOutcome;
using Operation = platform::AlertsManagerStandIn::Operation;
using velmora::ecs::settings::SensorSettings;

namespace {

std::string header(const platform::SensorManagerStandIn::Write& write)
{
    return std::any_cast<std::vector<std::string>>(write.options.at(WriteOption::Header)).at(0);
}

std::string run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return process.readAllStandardOutput().toStdString();
}

} // namespace

class DataServerVdrTest : public ecs_test::DataServerFixture {};

TEST_F(DataServerVdrTest, ScreenshotsFollowTheGridWithoutBurstsAndResumeAfterTheClockGoesBack)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    struct Step {
        const char* at;
        size_t screenshots; // in total so far
    };
    const Step steps[] = {
        {"2026-03-10T10:00:22.900", 0}, {"2026-03-10T10:00:23.000", 1}, {"2026-03-10T10:00:37.990", 1},
        {"2026-03-10T10:00:38.200", 2}, {"2026-03-10T10:00:53.000", 3},
        // blocked for a minute: one screenshot, then the grid again
        {"2026-03-10T10:02:01.000", 4}, {"2026-03-10T10:02:02.000", 4}, {"2026-03-10T10:02:08.000", 5},
        // the clock set back by an hour: the grid resumes from there
        {"2026-03-10T09:02:00.000", 5}, {"2026-03-10T09:02:08.000", 6}, {"2026-03-10T09:02:23.000", 7},
    };
    for (const Step& step : steps) {
        const int64_t target = utc(step.at).toMSecsSinceEpoch();
        clock->steadyMs += std::max<int64_t>(1000, target - clock->systemMs);
        clock->systemMs = target;
        server()->tick();
        EXPECT_EQ(fileWrites("image/png").size(), step.screenshots) << step.at;
    }
    // Every grid point lands on seconds 8, 23, 38 or 53 (the late one excepted).
    settle();
    for (const auto& write : fileWrites("image/png")) {
        const QString name = QString::fromStdString(write.payload).section('/', -1);
        const int second = name.section(',', 1, 1).right(2).toInt();
        EXPECT_TRUE(second % 15 == 8 || name.startsWith("260310,100201")) << name.toStdString();
    }
}

TEST_F(DataServerVdrTest, FilesAreRealImagesWithTheRecorderHeader)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    standIn->setWriteOutcome(Outcome::Success);
    struct Format {
        int format;
        const char* mime;
        const char* fileSays;
        const char* extension;
    };
    const Format formats[] = {{1, "image/png", "PNG image", ".png"},
                              {2, "image/x-ms-bmp", "PC bitmap", ".bmp"},
                              {3, "image/jpeg", "JPEG image", ".jpeg"}};
    for (const Format& f : formats) {
        sensorSettings()->setSetting(SensorSettings::VDR_IMAGE_FORMAT, f.format);
        clock->advance(15000);
        server()->tick();
        settle();
        const auto images = fileWrites(f.mime);
        ASSERT_EQ(images.size(), 1u) << f.mime;
        EXPECT_TRUE(QString::fromStdString(images[0].payload).endsWith(f.extension));
        EXPECT_TRUE(QString::fromStdString(images[0].payload)
                        .startsWith(QString::fromUtf8(qgetenv("ECS_SYSTEM_ROOT")) + "/opt/velmora/zephra/var/screenshots/"));
        EXPECT_NE(run("file", {QString::fromStdString(images[0].copy)}).find(f.fileSays), std::string::npos) << f.mime;
        // The status came back: the file is gone, nothing waits.
        EXPECT_FALSE(QFile::exists(QString::fromStdString(images[0].payload)));
        EXPECT_TRUE(server()->pendingFileList().empty());

        const std::string text = header(images[0]);
        EXPECT_EQ(std::any_cast<bool>(images[0].options.at(WriteOption::IsFile)), true);
        EXPECT_EQ(std::any_cast<std::vector<std::string>>(images[0].options.at(WriteOption::Destinations)),
                  std::vector<std::string>{"VR0001"});
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(clock->systemMs, Qt::UTC);
        const std::string dateForm =
            run("env", {"LC_ALL=C", "date", "-u", "-d", "@" + QString::number(now.toSecsSinceEpoch()),
                        "+%a, %-d %b %Y %H:%M:%S"}).substr(0, 25);
        EXPECT_EQ(text, "VDRI/1.0\r\nTime: " + QString::fromStdString(dateForm).trimmed().toStdString() +
                            "\r\nTime-ms: 000\r\nSource: ECDIS.1\r\nLocation: BRIDGE\r\nActive: yes\r\n");
        writesBefore = standIn->writes().size();
    }
}

TEST_F(DataServerVdrTest, HeaderWithoutNameAndLocationAndOnASlave)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    sensorSettings()->setSetting(SensorSettings::DEVICE_NAME, "");
    sensorSettings()->setSetting(SensorSettings::LOCATION, "");
    ecs_test::ScriptedMasterSlaveClient slave(false);
    velmora::ecs::App::GetInstance()->setMasterSlaveClient(&slave);
    clock->advance(15000);
    server()->tick();
    const auto images = fileWrites("image/png");
    velmora::ecs::App::GetInstance()->setMasterSlaveClient(nullptr);
    ASSERT_EQ(images.size(), 1u);
    const QString text = QString::fromStdString(header(images[0]));
    EXPECT_TRUE(QRegularExpression("^VDRI/1\\.0\\r\\nTime: \\w{3}, \\d{1,2} \\w{3} \\d{4} \\d\\d:\\d\\d:\\d\\d\\r\\n"
                                   "Time-ms: \\d{3}\\r\\nActive: no\\r\\n$")
                    .match(text)
                    .hasMatch())
        << text.toStdString();
}

TEST_F(DataServerVdrTest, ReceiversAreTheFirstEnabledRecorderOnly)
{
    struct Case {
        std::vector<SensorConfig> sensors;
        std::string receiver; // empty: none
    };
    const Case cases[] = {
        {{}, ""},
        {{sensor(SensorType::VDR, "VDR0", false), sensor(SensorType::AIS, "AIS1")}, ""},
        {{sensor(SensorType::VDR, "VDR1"), sensor(SensorType::VDR, "VDR2")}, "VDR1"},
        {{sensor(SensorType::VDR, "VDR0", false), sensor(SensorType::VDR, "VDR2")}, "VDR2"},
    };
    for (const Case& c : cases) {
        standIn->setSensors(c.sensors);
        settle();
        writesBefore = standIn->writes().size();
        const size_t removesBefore = alertCalls(Operation::Remove);
        clock->advance(15000);
        server()->tick();
        const auto writes = newWrites();
        if (c.receiver.empty()) {
            EXPECT_TRUE(writes.empty());
            EXPECT_EQ(alertCalls(Operation::Remove), removesBefore + 1);
        } else {
            ASSERT_FALSE(writes.empty());
            for (const auto& write : writes) {
                EXPECT_EQ(write.sensorId, c.receiver);
            }
            EXPECT_EQ(alertCalls(Operation::Remove), removesBefore);
        }
    }
}

TEST_F(DataServerVdrTest, EmptyIdOfTheFirstRecorderSendsNothing)
{
    // The list as another module could hold it; the stand-in's own store would not keep it.
    auto fake = std::make_shared<ecs_test::FakeSensorManager>();
    fake->setConfigs({sensor(SensorType::VDR, ""), sensor(SensorType::VDR, "VDR2")});
    velmora::ecs::App::GetInstance()->setSensorManager(fake);
    const size_t removesBefore = alertCalls(Operation::Remove);
    clock->advance(15000);
    server()->tick();
    EXPECT_EQ(alertCalls(Operation::Remove), removesBefore + 1);
    EXPECT_TRUE(server()->pendingFileList().empty());
}

TEST_F(DataServerVdrTest, RefusedFileIsDeletedAtOnce)
{
    auto fake = std::make_shared<ecs_test::FakeSensorManager>(); // refuses every write
    fake->setConfigs({sensor(SensorType::VDR, "VDR1")});
    velmora::ecs::App::GetInstance()->setSensorManager(fake);
    clock->advance(15000);
    server()->tick();
    EXPECT_TRUE(server()->pendingFileList().empty());
    const QDir screenshots(QString::fromUtf8(qgetenv("ECS_SYSTEM_ROOT")) + "/opt/velmora/zephra/var/screenshots");
    EXPECT_TRUE(screenshots.entryList(QDir::Files).isEmpty()) << screenshots.entryList(QDir::Files).join(' ').toStdString();
}

TEST_F(DataServerVdrTest, StatusesDeleteTheirFileAndRaiseOrRectifyTheCaution)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    standIn->setWriteOutcome(Outcome::Never);
    clock->advance(15000);
    server()->tick();
    clock->advance(15000);
    server()->tick();
    auto pending = server()->pendingFileList(); // two images, perhaps a charts-used text
    ASSERT_GE(pending.size(), 2u);
    while (pending.size() > 2) {
        pending.erase(std::prev(pending.end()));
    }

    // A number nobody waits for changes nothing.
    const size_t waiting = server()->pendingFileList().size();
    ASSERT_TRUE(road->feed(18, SensorWriteStatus{999999, false, {}}));
    EXPECT_EQ(server()->pendingFileList().size(), waiting);

    const size_t raises = alertCalls(Operation::Raise);
    const size_t rectifies = alertCalls(Operation::Rectify);
    ASSERT_TRUE(road->feed(18, SensorWriteStatus{pending.begin()->first, false, {}}));
    EXPECT_EQ(server()->pendingFileList().size(), waiting - 1);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(pending.begin()->second)));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(pending.rbegin()->second)));
    EXPECT_EQ(alertCalls(Operation::Raise), raises + 1);
    bool raised = false;
    for (const auto& alert : road->alerts->snapshot()) {
        if (alert.name == "lostVDR") {
            raised = true;
            EXPECT_EQ(alert.shortText, L"Lost VDR");
            EXPECT_EQ(alert.priority, 0);
            EXPECT_EQ(alert.category, 1);
        }
    }
    EXPECT_TRUE(raised);
    ASSERT_TRUE(road->feed(18, SensorWriteStatus{pending.rbegin()->first, true, {}}));
    EXPECT_EQ(server()->pendingFileList().size(), waiting - 2);
    EXPECT_EQ(alertCalls(Operation::Rectify), rectifies + 1);
}

TEST_F(DataServerVdrTest, FilesWithoutAnAnswerAgeOutAndShutdownDeletesThePending)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    standIn->setWriteOutcome(Outcome::Never);
    clock->advance(15000);
    server()->tick();
    const auto first = server()->pendingFileList();
    ASSERT_FALSE(first.empty());
    clock->advance(599000);
    server()->tick();
    const auto second = server()->pendingFileList();
    EXPECT_GT(second.size(), first.size()); // a new image; the first files are not ten minutes old
    clock->advance(1000);
    server()->tick();
    for (const auto& [number, path] : first) {
        EXPECT_EQ(server()->pendingFileList().count(number), 0u);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
    EXPECT_TRUE(logged("No write status for "));
    const auto left = server()->pendingFileList();
    ASSERT_FALSE(left.empty());
    server()->cleanup();
    EXPECT_TRUE(server()->pendingFileList().empty());
    for (const auto& [number, path] : left) {
        EXPECT_FALSE(QFile::exists(QString::fromStdString(path)));
    }
}

TEST_F(DataServerVdrTest, ChartsUsedTextComesMoreThanTwoSecondsApartAndAgainAfterTenMinutes)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    sensorSettings()->setSetting(SensorSettings::VDR_ACTIVE_INTERVAL, 1);
    sensorSettings()->setSetting(SensorSettings::VDR_START_SHIFT, 0);
    // A server of its own, so that no text of an earlier test counts as the last one.
    velmora::ecs::DataServer own;
    own.setClock(clock);
    std::vector<int> sentAt;
    for (int second = 1; second <= 8; ++second) {
        clock->advance(1000);
        const size_t before = fileWrites("text/plain").size();
        own.tick();
        if (fileWrites("text/plain").size() > before) {
            sentAt.push_back(second);
        }
    }
    // Unchanged charts go out once, three seconds after the start, then only after 600 s.
    EXPECT_EQ(sentAt, std::vector<int>{3});
    EXPECT_EQ(fileWrites("image/png").size(), 8u);
    clock->advance(594000); // 602 s after the start, 599 s after the text
    own.tick();
    EXPECT_EQ(fileWrites("text/plain").size(), 1u);
    clock->advance(2000);
    own.tick();
    const auto texts = fileWrites("text/plain");
    ASSERT_EQ(texts.size(), 2u);
    settle();
    std::ifstream in(texts[1].copy, std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(content.rfind("identifier=VDRI\r\nidentifier.version=1.0\r\n", 0), 0u) << content;
    size_t lines = 0;
    for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 1)) {
        EXPECT_EQ(content[at - 1], '\r');
        ++lines;
    }
    EXPECT_EQ((lines - 2) % 3, 0u);
    EXPECT_EQ(header(texts[1]).find("Active:"), std::string::npos);
}

TEST_F(DataServerVdrTest, ChangingChartsGoOutWhenChangedButNotWithinTwoSeconds)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    sensorSettings()->setSetting(SensorSettings::VDR_ACTIVE_INTERVAL, 1);
    sensorSettings()->setSetting(SensorSettings::VDR_START_SHIFT, 0);
    IScene* scene = velmora::ecs::App::GetInstance()->GetGui()->getScene(QStringLiteral("main"), 0);
    ASSERT_NE(scene, nullptr);
    ISDKScene* sdkScene = scene->getSDKScene();
    ASSERT_NE(sdkScene, nullptr);
    QGeoCoordinate before;
    ASSERT_TRUE(sdkScene->getSceneCenter(before));
    // The fjord's cells, and open sea far from every cell.
    const QGeoCoordinate fjord(59.86, 10.64);
    const QGeoCoordinate openSea(0.0, -30.0);
    velmora::ecs::DataServer own;
    own.setClock(clock);
    std::vector<int> sentAt;
    const auto run = [&](int from, int to, bool alternate) {
        for (int second = from; second <= to; ++second) {
            if (alternate) {
                ASSERT_TRUE(sdkScene->setSceneCenter(second % 2 == 1 ? fjord : openSea));
            }
            clock->advance(1000);
            const size_t count = fileWrites("text/plain").size();
            own.tick();
            if (fileWrites("text/plain").size() > count) {
                sentAt.push_back(second);
            }
        }
    };
    // The list changes on every tick: a text every third second, never two within 2 s.
    run(1, 12, true);
    EXPECT_EQ(sentAt, (std::vector<int>{3, 6, 9, 12}));
    // Then the charts stay as they are: nothing more until the repeat period.
    run(13, 20, false);
    EXPECT_EQ(sentAt.size(), 4u);
    ASSERT_TRUE(sdkScene->setSceneCenter(before));
    settle();
    const auto texts = fileWrites("text/plain");
    ASSERT_EQ(texts.size(), 4u);
    const auto content = [](const platform::SensorManagerStandIn::Write& write) {
        std::ifstream in(write.copy, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // Seconds 3 and 9 show the fjord, 6 and 12 the open sea.
    EXPECT_NE(content(texts[0]).find("chart.chart1="), std::string::npos) << content(texts[0]);
    EXPECT_EQ(content(texts[1]).find("chart.chart1="), std::string::npos) << content(texts[1]);
    EXPECT_EQ(content(texts[0]), content(texts[2]));
    EXPECT_EQ(content(texts[1]), content(texts[3]));
}

TEST_F(DataServerVdrTest, StatusesOnTheDispatchersThreadDuringCycles)
{
    standIn->setSensors({sensor(SensorType::VDR, "VDR1")});
    sensorSettings()->setSetting(SensorSettings::VDR_ACTIVE_INTERVAL, 1);
    sensorSettings()->setSetting(SensorSettings::VDR_START_SHIFT, 0);
    standIn->setWriteOutcome(Outcome::Success);
    // No waiting between the cycles: the statuses come back while the next ones run.
    for (int i = 0; i < 30; ++i) {
        clock->advance(1000);
        server()->tick();
    }
    settle();
    EXPECT_GE(fileWrites("image/png").size(), 30u);
    EXPECT_TRUE(server()->pendingFileList().empty());
    const QDir screenshots(QString::fromUtf8(qgetenv("ECS_SYSTEM_ROOT")) + "/opt/velmora/zephra/var/screenshots");
    EXPECT_TRUE(screenshots.entryList(QDir::Files).isEmpty());
}
