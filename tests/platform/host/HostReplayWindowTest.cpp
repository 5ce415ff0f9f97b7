#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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

} // namespace
