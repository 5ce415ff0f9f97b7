#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "TestUtils.h"
#include "sensors/SensorConfigStore.h"

namespace {

// Presses the event button of the one-touch column once the own ship sails, then reports the
// logbook's event marks with their pictures whenever they change.
const char* const kHostDemonstrationRootDriver = R"(
import QtQuick 2.15
Item {
    id: driver
    property bool pressed: false
    property string reported: ""
    function find(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = find(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
    Timer {
        interval: 500; repeat: true; running: true
        onTriggered: {
            if (!driver.pressed) {
                var button = driver.find(driver.parent, "buttonEvent")
                if (button === null || !button.visible || !button.enabled || !OwnShip.position().isValid)
                    return
                button.clicked()
                driver.pressed = true
                return
            }
            if (LogbookEventsModel.isBusy())
                return
            LogbookEventsModel.refresh("0", String(Math.floor(Date.now() / 1000) + 86400), 0)
            var line = "EVENT MARKS " + LogbookEventsModel.rowCount()
            for (var r = 0; r < LogbookEventsModel.rowCount(); ++r)
                line += " [" + LogbookEventsModel.getScreenshotPath(r) + "]"
            if (line !== driver.reported)
                console.log(line)
            driver.reported = line
        }
    }
}
)";

// Names of the files that appear in one directory (created, linked from an unnamed temporary
// file, renamed into it or closed after writing), as they happen: the recorder's
// screenshots are deleted as soon as their write status is back, so listing afterwards misses them.
class AppearingFiles {
public:
    ~AppearingFiles()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool watch(const QString& directory)
    {
        m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        return m_fd >= 0 && inotify_add_watch(m_fd, QFile::encodeName(directory).constData(), IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO) >= 0;
    }
    const std::vector<QString>& names()
    {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; m_fd >= 0 && (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) {
                    m_names.push_back(QFile::decodeName(event->name));
                }
                at += sizeof(inotify_event) + event->len;
            }
        }
        return m_names;
    }

private:
    int m_fd = -1;
    std::vector<QString> m_names;
};

// The console as `make run` starts it, on a fresh configuration root where the navigator has
// enabled the voyage data recorder output VDR1 in the sensor manager's configuration.
class HostDemonstrationRootTest : public ::testing::Test {
protected:
    static QTemporaryDir* work;
    static QProcess* host;
    static QString* output;

    static QString configRoot() { return work->path() + "/config"; }
    static QString varDirectory() { return configRoot() + "/system/opt/velmora/zephra/var"; }

    static void SetUpTestSuite()
    {
        work = new QTemporaryDir;
        output = new QString;
        auto sensors = platform::SensorConfigStore::demonstrationSet();
        for (auto& sensor : sensors) {
            if (sensor.id == "VDR1") {
                sensor.enabled = true;
            }
        }
        std::string error;
        ASSERT_TRUE(platform::SensorConfigStore((configRoot() + "/config/sensor_manager/sensors.json").toStdString())
                        .save(sensors, error))
            << error;
        QFile driver(work->path() + "/driver.qml");
        ASSERT_TRUE(driver.open(QIODevice::WriteOnly));
        driver.write(kHostDemonstrationRootDriver);
        driver.close();

        host = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ECS_RUN_CONFIG_ROOT", configRoot());
        environment.remove("ECS_SYSTEM_ROOT");
        host->setProcessEnvironment(environment);
        host->setWorkingDirectory(ECS_SOURCE_DIR);
        host->setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(host, &QProcess::readyRead, [] { *output += QString::fromUtf8(host->readAll()); });
        host->start("bash", {ECS_SOURCE_DIR "/scripts/run-host.sh", ECS_BUILD_DIR, "--scenario",
                             ECS_SOURCE_DIR "/platform/sensors/scenarios/tarnvik-approach.json", "--drive",
                             driver.fileName(), "--quit-after", "600"});
        ASSERT_TRUE(host->waitForStarted(30000)) << host->errorString().toStdString();
    }
    static void TearDownTestSuite()
    {
        if (host->state() != QProcess::NotRunning) {
            host->terminate();
            if (!host->waitForFinished(30000)) {
                host->kill();
                host->waitForFinished(30000);
            }
        }
        delete host;
        delete output;
        delete work;
    }
    static std::string tail() { return output->right(4000).toStdString(); }
};

QTemporaryDir* HostDemonstrationRootTest::work = nullptr;
QProcess* HostDemonstrationRootTest::host = nullptr;
QString* HostDemonstrationRootTest::output = nullptr;

// The system root has the console's var folder, so the recorder's screenshot is written at a
// point of its grid (every 15 s) and reaches the recorder.
TEST_F(HostDemonstrationRootTest, TheRecorderWritesItsScreenshotsUnderVar)
{
    ASSERT_TRUE(ecs_test::waitUntil([] { return QFileInfo(varDirectory()).isDir(); }, 60000))
        << "no " << varDirectory().toStdString() << " after 60 s\n" << tail();
    const QString screenshots = varDirectory() + "/screenshots";
    // The module makes the last level at its first screenshot; the watch starts in time for the
    // next point of the recorder's grid.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return QFileInfo(screenshots).isDir(); }, 120000))
        << "the recorder made no " << screenshots.toStdString() << " within 120 s\n" << tail();
    AppearingFiles appeared;
    ASSERT_TRUE(appeared.watch(screenshots));
    const QRegularExpression gridName("^\\d{6},\\d{6},\\d{3}\\.(png|bmp|jpe?g)$");
    const auto recorderShot = [&] {
        const auto& names = appeared.names();
        return std::any_of(names.begin(), names.end(), [&](const QString& name) { return gridName.match(name).hasMatch(); });
    };
    ASSERT_TRUE(ecs_test::waitUntil(recorderShot, 120000))
        << "no screenshot written within 120 s; files that appeared: "
        << QStringList(appeared.names().begin(), appeared.names().end()).join(' ').toStdString() << "\n"
        << tail();

    // What reached the recorder is a picture of the screen.
    const QDir written(configRoot() + "/config/sensor_manager/written");
    QStringList copies;
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] {
            copies = written.entryList({"*.png", "*.bmp", "*.jpg", "*.jpeg"}, QDir::Files);
            return !copies.isEmpty();
        },
        30000))
        << "no screenshot reached the recorder\n" << tail();
    // The copy may still be being written when it is first listed.
    QImage picture;
    EXPECT_TRUE(ecs_test::waitUntil([&] { return picture.load(written.filePath(copies.first())); }, 30000))
        << copies.first().toStdString();
    EXPECT_GT(picture.width(), 100);
    EXPECT_FALSE(output->contains("Failed to open")) << tail();
}

// An event mark made with the side panel's button keeps its picture.
TEST_F(HostDemonstrationRootTest, AnEventMarkFromTheSidePanelHasItsPicture)
{
    const QRegularExpression marked("EVENT MARKS [1-9]\\d* \\[([^\\]]+\\.png)\\]");
    QString path;
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] {
            const auto found = marked.match(*output);
            path = found.hasMatch() ? found.captured(1) : QString();
            return !path.isEmpty();
        },
        180000))
        << "no event mark with a picture within 180 s\n" << tail();
    EXPECT_TRUE(path.startsWith(varDirectory() + "/screenshots/")) << path.toStdString();
    // The mark names its picture as the picture is written.
    QImage picture;
    EXPECT_TRUE(ecs_test::waitUntil([&] { return picture.load(path); }, 30000)) << path.toStdString();
    EXPECT_FALSE(output->contains("failed to make screenshot")) << tail();
}

} // namespace
