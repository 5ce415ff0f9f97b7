#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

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

    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.start(ECS_HOST_PROGRAM,
               {"--config-root", dir.path() + "/root", "--replay", log, "--replay-speed", "0", "--quit-after", "8",
                "--quiet"});
    ASSERT_TRUE(host.waitForFinished(60000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();

    QDirIterator it(dir.path() + "/root", {"common_data.json"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext());
    QFile stored(it.next());
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const QJsonObject common = QJsonDocument::fromJson(stored.readAll()).object();
    EXPECT_NEAR(common.value("VESSEL_LAST_LAT").toDouble(), 52.0 + 50.53675 / 60.0, 1e-6);
    EXPECT_NEAR(common.value("VESSEL_LAST_LON").toDouble(), 5.0 + 42.34923 / 60.0, 1e-6);
}

} // namespace
