#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "SdkCallLog.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

QString sqlite3Answer(const QString& file, const QString& sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {"-batch", file, sql});
    return sqlite.waitForFinished(30000) ? QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed() : QString();
}

// Runs the console as a user does and answers what it wrote to its error stream.
QString runHost(const QString& configRoot, const QStringList& extra = {})
{
    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.start(ECS_HOST_PROGRAM, QStringList{"--config-root", configRoot, "--quit-after", "6", "--quiet"} + extra);
    EXPECT_TRUE(host.waitForFinished(120000));
    EXPECT_EQ(host.exitCode(), 0);
    return QString::fromUtf8(host.readAllStandardError());
}

// The chart engine keeps manual updates and user-chart objects in its directory of the
// configuration root, across restarts of the console.
TEST(HostManualUpdateStore, TheStoreIsMadeOnceAndOpenedAgainWithItsObjects)
{
    QTemporaryDir work;
    const QString root = work.path() + "/root";
    const QString store = root + "/chart-engine/manual-updates.db3";

    const QString first = runHost(root);
    EXPECT_FALSE(first.contains("manual-update") || first.contains("ManualUpdateManager")) << first.toStdString();
    EXPECT_EQ(sqlite3Answer(store, "SELECT group_concat(name, ' ') FROM (SELECT name FROM sqlite_master "
                                   "WHERE type = 'table' ORDER BY name)"),
              "attributes objects points slaves");
    EXPECT_EQ(sqlite3Answer(store, "PRAGMA integrity_check"), "ok");

    // An object the mariner stored meanwhile is there at the next start.
    {
        auto manager = std::make_shared<platform::ManualUpdateManagerStandIn>(std::make_shared<platform::SdkCallLog>());
        ASSERT_TRUE(manager->setStoreDirectory(root + "/chart-engine"));
        MU::MasterObject note;
        note.themeName = L"Mariners Objects";
        note.className = L"Note";
        note.visible = true;
        note.geometry.type = 1;
        note.geometry.points = {QGeoCoordinate(59.885, 10.7)};
        ASSERT_TRUE(manager->createUserChartObject(note));
    }
    const QString second = runHost(root);
    EXPECT_FALSE(second.contains("ManualUpdateManager")) << second.toStdString();
    EXPECT_EQ(sqlite3Answer(store, "SELECT class_name || ' ' || dataset_name FROM objects"), "Note mariner_objects");
    EXPECT_EQ(sqlite3Answer(store, "PRAGMA integrity_check"), "ok");
    EXPECT_FALSE(QFile::exists(store + ".bad"));
}

// Pixels that the manual-update colour (magenta, blended over the chart) tints in `tinted`
// against `plain`: redder and less green.
int tintedPixels(const QString& tinted, const QString& plain)
{
    const QImage a(tinted);
    const QImage b(plain);
    if (a.isNull() || a.size() != b.size()) {
        return -1;
    }
    int count = 0;
    for (int y = 0; y < a.height(); y += 2) {
        for (int x = 0; x < a.width(); x += 2) {
            const QColor ca = a.pixelColor(x, y);
            const QColor cb = b.pixelColor(x, y);
            if (ca.red() - cb.red() > 10 && cb.green() - ca.green() > 25) {
                ++count;
            }
        }
    }
    return count;
}

// A visible user-chart area is drawn on the main chart, and the console's switch of user-chart
// objects takes it away.
TEST(HostManualUpdateStore, UserChartObjectsFollowTheirSwitch)
{
    QTemporaryDir work;
    const QString root = work.path() + "/root";
    {
        auto manager = std::make_shared<platform::ManualUpdateManagerStandIn>(std::make_shared<platform::SdkCallLog>());
        ASSERT_TRUE(manager->setStoreDirectory(root + "/chart-engine"));
        MU::MasterObject area;
        area.themeName = L"Mariners Objects";
        area.className = L"Area";
        area.visible = true;
        area.geometry.type = 4;
        area.geometry.points = {QGeoCoordinate(59.870, 10.66), QGeoCoordinate(59.870, 10.74),
                                QGeoCoordinate(59.900, 10.74), QGeoCoordinate(59.900, 10.66)};
        ASSERT_TRUE(manager->createUserChartObject(area));
    }
    const QString shown = work.path() + "/shown.png";
    runHost(root, {"--screenshot", shown});
    const QString driver = work.path() + "/hide.qml";
    {
        QFile file(driver);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("import QtQuick 2.15\nimport vlm.settings 1.3\n"
                   "Timer { interval: 200; running: true\n"
                   "    onTriggered: Settings.ECS.setSetting(EcsSettings.USER_CHART_OBJECTS_VISIBLE, false, true) }\n");
    }
    const QString hidden = work.path() + "/hidden.png";
    runHost(root, {"--drive", driver, "--screenshot", hidden});
    // The area covers about a fifth of the chart: tens of thousands of the sampled pixels.
    EXPECT_GT(tintedPixels(shown, hidden), 20000);
    EXPECT_LT(tintedPixels(hidden, shown), 2000);
    const QString keep = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        QFile::copy(shown, keep + "/manual_updates_user_chart_shown.png");
        QFile::copy(hidden, keep + "/manual_updates_user_chart_hidden.png");
    }
}

} // namespace
