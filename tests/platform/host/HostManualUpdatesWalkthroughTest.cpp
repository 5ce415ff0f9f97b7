#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include "SdkCallLog.h"
#include "chart/ChartCellStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"

namespace {

QString walkthroughSqlite3Answer(const QString& file, const QString& sql)
{
    QProcess sqlite;
    sqlite.start("sqlite3", {"-batch", file, sql});
    return sqlite.waitForFinished(30000) ? QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed() : QString();
}

// A new user in the running console: "Manual update", a cell under the window, an obstruction
// drawn as an area and saved; then "User chart", a note, and the user chart exported to the
// stick of the test media; both in "History", and the area picked on the chart in "From ENC".
TEST(HostManualUpdatesWalkthrough, DrawSaveAndExport)
{
    const QString media = qEnvironmentVariable("ECS_TEST_MEDIA");
    ASSERT_FALSE(media.isEmpty()) << "runs under tests/support/with-test-media.sh";
    QTemporaryDir work;
    const QString root = work.path() + "/root";
    const QString shots = work.path() + "/shots";
    QDir().mkpath(shots);
    {
        // An earlier manual update of the harbour cell, a buoy with its light, in the store the
        // console finds at start.
        auto store = std::make_shared<platform::ManualUpdateManagerStandIn>(std::make_shared<platform::SdkCallLog>());
        ASSERT_TRUE(store->setStoreDirectory(root + "/chart-engine"));
        platform::ChartCellStandIn::Data harbour;
        harbour.name = "VL400001";
        harbour.dataset = "VL400001";
        MU::MasterObject buoy;
        buoy.code = 17;
        buoy.className = L"BOYLAT";
        buoy.themeName = L"Buoys";
        buoy.operation = 2;
        buoy.operationTime = 1764000000000ull;
        buoy.visible = true;
        buoy.cell = std::make_shared<platform::ChartCellStandIn>(harbour);
        buoy.geometry.type = 1;
        buoy.geometry.points = {QGeoCoordinate(59.9000, 10.7700)};
        buoy.slaves.resize(1);
        buoy.slaves[0].code = 75;
        buoy.slaves[0].className = L"LIGHTS";
        store->seedObjects({buoy});
    }
    QFile source(QStringLiteral(ECS_DRIVER_DIR "/manual_update_walkthrough.qml"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QString driver = work.path() + "/walkthrough.qml";
    {
        QFile file(driver);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QString::fromUtf8(source.readAll()).replace("\"SHOTS\"", "\"" + shots + "\"").toUtf8());
    }

    QProcess host;
    host.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
    host.start(ECS_HOST_PROGRAM, {"--config-root", root, "--drive", driver, "--quit-after", "240", "--quiet"});
    ASSERT_TRUE(host.waitForFinished(300000));
    const QString log = QString::fromUtf8(host.readAllStandardError());
    EXPECT_FALSE(log.contains("walkthrough stuck")) << log.toStdString();
    const QString keep = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!keep.isEmpty()) {
        QDir().mkpath(keep);
        QFile::copy(shots + "/stuck.png", keep + "/manual_update_walkthrough_stuck.png");
        QFile::copy(shots + "/manual_update_area_drawn.png", keep + "/manual_update_area_drawn.png");
        QFile::copy(shots + "/manual_update_export_done.png", keep + "/manual_update_export_done.png");
        QFile::copy(shots + "/manual_update_history.png", keep + "/manual_update_history.png");
        QFile::copy(shots + "/manual_update_from_enc.png", keep + "/manual_update_from_enc.png");
    }
    EXPECT_TRUE(QFile::exists(shots + "/manual_update_area_drawn.png"));
    EXPECT_TRUE(QFile::exists(shots + "/manual_update_export_done.png"));
    EXPECT_TRUE(QFile::exists(shots + "/manual_update_history.png"));
    EXPECT_TRUE(QFile::exists(shots + "/manual_update_from_enc.png"));
    // "History" lists the user chart first, then the cells of the manual updates in name order,
    // the earlier buoy with its light; a click on the area's edge in "From ENC" shows that one alone.
    const QRegularExpression history("history shows User objects: Note \\| (\\S+): OBSTRN \\| VL400001: BOYLAT \\(LIGHTS\\)");
    const QRegularExpressionMatch shown = history.match(log);
    ASSERT_TRUE(shown.hasMatch()) << log.toStdString();
    EXPECT_TRUE(log.contains("from ENC shows " + shown.captured(1) + ": OBSTRN")) << log.toStdString();
    EXPECT_FALSE(log.contains("from ENC shows " + shown.captured(1) + ": OBSTRN,")) << log.toStdString();

    const QString store = root + "/chart-engine/manual-updates.db3";
    EXPECT_EQ(walkthroughSqlite3Answer(store, "SELECT class_name || ' ' || geometry_type || ' ' || (dataset_name <> 'mariner_objects') "
                                   "|| ' ' || (cell_name <> '') || ' ' || (feature_id > 0) FROM objects ORDER BY class_name"),
              "BOYLAT 1 1 1 1\nNote 1 0 1 1\nOBSTRN 4 1 1 1");
    EXPECT_EQ(walkthroughSqlite3Answer(store, "SELECT count(*) FROM points p JOIN objects o ON o.uid = p.object_uid "
                                   "WHERE o.class_name = 'OBSTRN'"),
              "4");
    EXPECT_GT(walkthroughSqlite3Answer(store, "SELECT count(*) FROM attributes a JOIN objects o ON o.uid = a.object_uid "
                                   "WHERE o.class_name = 'OBSTRN'").toInt(), 0);

    const QStringList exported = QDir(media + "/stick").entryList({"mariner_objects_*.db3"}, QDir::Files);
    ASSERT_EQ(exported.size(), 1) << exported.join(",").toStdString();
    const QString file = media + "/stick/" + exported.first();
    EXPECT_EQ(walkthroughSqlite3Answer(file, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(walkthroughSqlite3Answer(file, "SELECT class_name FROM objects"), "Note");

}

} // namespace
