#include <gtest/gtest.h>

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
QString runHost(const QString& configRoot)
{
    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.start(ECS_HOST_PROGRAM, {"--config-root", configRoot, "--quit-after", "6", "--quiet"});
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

} // namespace
