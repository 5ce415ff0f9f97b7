#include <gtest/gtest.h>

#include <QDirIterator>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "FileSystemEntries.h"
#include "TestUtils.h"

namespace {

// A log replayed as fast as possible reaches the own ship: the host holds the data back until
// the module's window has drawn, when its components have started.
TEST(HostReplay, AFullSpeedReplayPutsTheOwnShipOnTheLastFix)
{
    QTemporaryDir dir;
    const QString log = dir.path() + "/fixes.log";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("$GPRMC,213950.00,A,5250.53669,N,00542.34920,E,0.020,,070420,,,A*7D\r\n"
               "$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,*7B\r\n"
               "$GPRMC,213951.00,A,5250.53675,N,00542.34923,E,0.014,,070420,,,A*75\r\n");
    file.close();

    // The host runs until the own ship has reached the last fix, however long a loaded machine
    // takes to draw the window; then it is ended as a user ends it and stores the position.
    const QString driver = dir.path() + "/driver.qml";
    QFile driverFile(driver);
    ASSERT_TRUE(driverFile.open(QIODevice::WriteOnly));
    driverFile.write("import QtQuick 2.15\n"
                     "Timer {\n"
                     "    interval: 200; repeat: true; running: true\n"
                     "    onTriggered: {\n"
                     "        var at = OwnShip.position()\n"
                     "        if (at.isValid && Math.abs(at.latitude - (52 + 50.53675 / 60)) < 1e-7\n"
                     "                && Math.abs(at.longitude - (5 + 42.34923 / 60)) < 1e-7) {\n"
                     "            console.log(\"OWN SHIP ON THE LAST FIX\")\n"
                     "            running = false\n"
                     "        }\n"
                     "    }\n"
                     "}\n");
    driverFile.close();
    QProcess host;
    QString output;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&host, &QProcess::readyRead, [&] { output += QString::fromUtf8(host.readAll()); });
    host.start(ECS_HOST_PROGRAM, {"--config-root", dir.path() + "/root", "--replay", log, "--replay-speed", "0", "--drive",
                                  driver, "--quit-after", "600"});
    ASSERT_TRUE(host.waitForStarted(30000));
    const bool reached = ecs_test::waitUntil([&] { return output.contains("OWN SHIP ON THE LAST FIX"); }, 180000);
    host.terminate();
    const bool ended = host.waitForFinished(60000);
    if (!ended) {
        host.kill();
        host.waitForFinished(30000);
    }
    output += QString::fromUtf8(host.readAll());
    ASSERT_TRUE(reached) << "the own ship did not reach the last fix within 180 s\n" << output.right(3000).toStdString();
    ASSERT_TRUE(ended) << "the host did not end within 60 s of SIGTERM";
    ASSERT_EQ(host.exitCode(), 0) << output.right(3000).toStdString();

    QDirIterator it(dir.path() + "/root", {"common_data.json"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    QFile stored(it.next());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject common = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_NEAR(common.value("VESSEL_LAST_LAT").toDouble(), 52.0 + 50.53675 / 60.0, 1e-6);
    EXPECT_NEAR(common.value("VESSEL_LAST_LON").toDouble(), 5.0 + 42.34923 / 60.0, 1e-6);
}

// The peak resident memory of a running process, in kB; -1 when it cannot be read.
qint64 peakResidentKb(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QRegularExpression hwm("^VmHWM:\\s+(\\d+) kB$", QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = hwm.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// Degrees of an NMEA latitude or longitude field ("ddmm.mmmm" or "dddmm.mmmm") and its side.
double nmeaDegrees(const QString& value, const QString& side)
{
    const int dot = value.indexOf('.');
    const double degrees = value.left(dot - 2).toDouble() + value.mid(dot - 2).toDouble() / 60.0;
    return side == "S" || side == "W" ? -degrees : degrees;
}

// Two hundred thousand lines and more of a real capture, replayed as fast as the console takes
// them: it keeps up within its memory, the own ship ends on the capture's last fix, and the log
// accounts for every line: taken as data (applied, or replaced by a newer datum of the same
// sensor, which the dispatcher counts), refused with its reason, or for no sensor.
TEST(HostReplay, AFloodOfLinesEndsOnTheLastFixWithinItsMemoryWithEveryLineAccountedFor)
{
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    // The flood measures the console's own pace and memory: an instrumented build has neither.
    GTEST_SKIP() << "measured in the plain build";
#endif
    QTemporaryDir dir;
    QFile source(QString(ECS_TESTDATA_DIR) + "/nmea/plotter-ijsselmeer.log");
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QStringList lines;
    for (const QByteArray& line : source.readAll().split('\n')) {
        const QString text = QString::fromLatin1(line).trimmed();
        if (!text.isEmpty()) {
            lines << text;
        }
    }
    ASSERT_GT(lines.size(), 1000);
    // The last position the capture gives, from its last valid GLL, RMC or GGA.
    double lastLat = 0.0;
    double lastLon = 0.0;
    bool found = false;
    for (auto it = lines.crbegin(); it != lines.crend() && !found; ++it) {
        const QStringList f = it->left(it->indexOf('*')).split(',');
        if (f[0].endsWith("GLL") && f.size() > 6 && f[6] == "A") {
            lastLat = nmeaDegrees(f[1], f[2]);
            lastLon = nmeaDegrees(f[3], f[4]);
            found = true;
        } else if (f[0].endsWith("RMC") && f.size() > 6 && f[2] == "A") {
            lastLat = nmeaDegrees(f[3], f[4]);
            lastLon = nmeaDegrees(f[5], f[6]);
            found = true;
        } else if (f[0].endsWith("GGA") && f.size() > 6 && f[6] != "0" && !f[6].isEmpty()) {
            lastLat = nmeaDegrees(f[2], f[3]);
            lastLon = nmeaDegrees(f[4], f[5]);
            found = true;
        }
    }
    ASSERT_TRUE(found);
    const QString log = dir.path() + "/long-voyage.log";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray once = (lines.join("\r\n") + "\r\n").toLatin1();
    int written = 0;
    while (written < 200000) {
        ASSERT_EQ(file.write(once), once.size());
        written += lines.size();
    }
    file.close();

    const QString driver = dir.path() + "/driver.qml";
    QFile driverFile(driver);
    ASSERT_TRUE(driverFile.open(QIODevice::WriteOnly));
    driverFile.write(QString("import QtQuick 2.15\n"
                             "Timer {\n"
                             "    interval: 200; repeat: true; running: true\n"
                             "    onTriggered: {\n"
                             "        var at = OwnShip.position()\n"
                             "        if (at.isValid && Math.abs(at.latitude - %1) < 1e-7\n"
                             "                && Math.abs(at.longitude - %2) < 1e-7) {\n"
                             "            console.log(\"OWN SHIP ON THE LAST FIX\")\n"
                             "            running = false\n"
                             "        }\n"
                             "    }\n"
                             "}\n")
                         .arg(lastLat, 0, 'f', 10)
                         .arg(lastLon, 0, 'f', 10)
                         .toUtf8());
    driverFile.close();

    QProcess host;
    QString output;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&host, &QProcess::readyRead, [&] { output += QString::fromUtf8(host.readAll()); });
    host.start(ECS_HOST_PROGRAM, {"--config-root", dir.path() + "/root", "--replay", log, "--replay-speed", "0", "--drive",
                                  driver, "--quit-after", "900"});
    ASSERT_TRUE(host.waitForStarted(30000));

    const QRegularExpression played(QRegularExpression::escape(log) +
                                    ": played to its end: (\\d+) lines, (\\d+) taken as sensor data, (\\d+) refused, "
                                    "(\\d+) for no sensor or comments");
    const QRegularExpression report("sensor input from " + QRegularExpression::escape(log) +
                                    ": lines refused since the last report: (.*)$",
                                    QRegularExpression::MultilineOption);
    const auto reportedRefusals = [&] {
        qint64 sum = 0;
        for (auto it = report.globalMatch(output); it.hasNext();) {
            for (const QString& part : it.next().captured(1).split(", ")) {
                sum += part.section(' ', -1).toLongLong();
            }
        }
        return sum;
    };
    // Everything settled: the ship on the last fix, the replay's account written, and every
    // refusal it counts reported.
    const bool settled = ecs_test::waitUntil(
        [&] {
            const QRegularExpressionMatch end = played.match(output);
            return output.contains("OWN SHIP ON THE LAST FIX") && end.hasMatch() &&
                   reportedRefusals() == end.captured(3).toLongLong();
        },
        600000);
    const qint64 peakKb = peakResidentKb(host.processId());
    host.terminate();
    if (!host.waitForFinished(60000)) {
        host.kill();
        host.waitForFinished(30000);
    }
    output += QString::fromUtf8(host.readAll());
    const QRegularExpressionMatch end = played.match(output);
    ASSERT_TRUE(output.contains("OWN SHIP ON THE LAST FIX"))
        << "the own ship did not reach the last fix\n" << output.right(3000).toStdString();
    ASSERT_TRUE(end.hasMatch()) << output.right(3000).toStdString();
    EXPECT_TRUE(settled) << output.right(3000).toStdString();

    const qint64 total = end.captured(1).toLongLong();
    EXPECT_EQ(total, written);
    EXPECT_EQ(end.captured(2).toLongLong() + end.captured(3).toLongLong() + end.captured(4).toLongLong(), total);
    EXPECT_GT(end.captured(2).toLongLong(), written / 2);
    EXPECT_EQ(reportedRefusals(), end.captured(3).toLongLong());
    // Data that waited behind a full queue were replaced by newer ones and counted.
    qint64 coalesced = 0;
    const QRegularExpression replaced("queue full: (\\d+) sensor data replaced by newer data");
    for (auto it = replaced.globalMatch(output); it.hasNext();) {
        coalesced += it.next().captured(1).toLongLong();
    }
    RecordProperty("coalesced", QString::number(coalesced).toStdString());
    RecordProperty("peak_kb", QString::number(peakKb).toStdString());

    ASSERT_GT(peakKb, 0);
    // The flood must stay bounded: a queue without a bound held the whole capture and kept
    // growing. The figure itself (about 320-360 MiB here, depending on how far the GUI thread
    // falls behind on a busy machine) is recorded above and measured where the goals are.
    EXPECT_LT(peakKb, 640 * 1024) << "peak resident memory " << peakKb << " kB";
}

// A capture spoilt by a bad cable, replayed into the console: the log says how many of its
// lines were refused and why, so that a technician sees the sensor sends garbage.
TEST(HostReplay, ASpoiltCaptureLeavesItsRefusalsInTheLog)
{
    QTemporaryDir dir;
    const QString log = dir.path() + "/spoilt.log";
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("$GPRMC,213950.00,A,5250.53669,N,00542.34920,E,0.020,,070420,,,A*7D\r\n"
               "$GPRMC,213950.00,A,5250.53669,N,00542.34920,E,0.020,,070420,,,A*00\r\n"   // checksum
               "$GPGGA,213950.00,5250.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,,,,,,,,,,,,,,,,,,,,,,*57\r\n"   // too long
               "$GPGGA,213950.00,52x0.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,*36\r\n"   // unreadable
               "$GPGGA,213950.00,9150.53669,N,00542.34920,E,1,09,1.03,-6.0,M,45.8,M,,*74\r\n"   // out of range
               "$GPGSV,3,1,12,07,10,333,39*47\r\n");                                       // unknown
    file.close();

    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(ECS_HOST_PROGRAM, {"--config-root", dir.path() + "/root", "--replay", log, "--replay-speed", "0",
                                  "--quit-after", "6"});
    ASSERT_TRUE(host.waitForFinished(60000));
    const QString out = QString::fromUtf8(host.readAll());
    ASSERT_EQ(host.exitCode(), 0) << out.toStdString();
    const QString expected = "sensor input from " + log + ": lines refused since the last report: checksum 1, "
                             "too long 1, unreadable field 1, out of range 1, unknown sentence 1";
    EXPECT_EQ(out.count(expected), 1) << out.toStdString();
    const QStringList lines = out.split('\n');
    for (const QString& line : lines) {
        if (line.contains("sensor input from")) {
            EXPECT_TRUE(line.startsWith("WARNING")) << line.toStdString();
        }
    }
}

// A console whose settings folder holds links, a FIFO, a device and a socket where its files
// should be starts all the same: the chart window comes up, every odd entry is kept aside as
// it was, its file is made again from the defaults, and no link's target is touched.
TEST(HostStart, OddEntriesInPlaceOfSettingsFilesStillReachTheChartWindow)
{
    QTemporaryDir dir;
    const QString current = dir.path() + "/root/config/application-ecs/current_config/";
    ASSERT_TRUE(QDir().mkpath(current));
    const QString outside = dir.path() + "/outside.json";
    const QByteArray outsideText = "{\"SHIP_NAME\": \"OUTSIDE\"}";
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(outsideText);
    }
    const auto name = [&](const char* file) { return QFile::encodeName(current + file); };
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/gone.json").constData(), name("ecs.json").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), name("vessel.json").constData()), 0);
    ASSERT_EQ(::mkfifo(name("targets.json").constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(name("chart.json").constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", name("echo.json").constData()), 0);
    ASSERT_TRUE(ecs_test::bindUnixSocket(current + "sensors.json")) << std::strerror(errno);
    if (::mknod(name("groundingCheck.json").constData(), S_IFCHR | 0644, makedev(1, 5)) != 0) {
        ASSERT_EQ(::mkfifo(name("groundingCheck.json").constData(), 0644), 0);
    }
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/gone.json").constData(), name("common_data.json").constData()), 0);
    const char* const files[] = {"ecs.json", "vessel.json", "targets.json", "chart.json",
                                 "echo.json", "sensors.json", "groundingCheck.json", "common_data.json"};
    QMap<QString, mode_t> kinds;
    for (const char* file : files) {
        kinds.insert(file, ecs_test::entryType(current + file));
    }
    const QString driver = dir.path() + "/shown.qml";
    {
        QFile file(driver);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nTimer { interval: 200; running: true; onTriggered: console.log(\"CHART WINDOW SHOWN\") }\n");
    }

    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.setProcessChannelMode(QProcess::MergedChannels);
    host.start(ECS_HOST_PROGRAM, {"--config-root", dir.path() + "/root", "--drive", driver, "--quit-after", "8"});
    ASSERT_TRUE(host.waitForFinished(90000));
    const QString out = QString::fromUtf8(host.readAll());
    ASSERT_EQ(host.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("CHART WINDOW SHOWN")) << out.toStdString();
    EXPECT_FALSE(out.contains("FATAL")) << out.toStdString();
    EXPECT_TRUE(out.contains("Load settings error: ")) << out.toStdString();
    for (const char* file : files) {
        SCOPED_TRACE(file);
        EXPECT_EQ(ecs_test::entryType(current + file), mode_t(S_IFREG));
        EXPECT_EQ(ecs_test::entryType(current + file + ".bad"), kinds.value(file));
    }
    QFile kept(outside);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), outsideText);
}

} // namespace
