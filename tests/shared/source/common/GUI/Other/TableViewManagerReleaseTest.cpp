#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include "GUI/GuiBase.h"
#include "GUI/Other/TableViewManager.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

using velmora::ecs::App;

namespace {

QVector<int> widthsOnDisk(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QVector<int> widths;
    for (const QJsonValue& value : QJsonDocument::fromJson(file.readAll()).object().value("columnWidths").toArray()) {
        widths << value.toInt();
    }
    return widths;
}

} // namespace

// The widths of the last drags are on disk once the module is released, before anything of the
// application (its user directory among it) may go; nothing waits for the event loop to run the
// GUI root's deletion.
TEST(TableViewManagerRelease, TheLastWidthsAreOnDiskWhenTheModuleIsReleased)
{
    ecs_test::StartedApplication app;
    app.start();
    auto* manager = App::GetInstance()->GetGui()->m_tableViewManager;
    ASSERT_NE(manager, nullptr);
    const QString folder = App::GetInstance()->GetSettings()->getCurrentUserDir() + "TableViewConfig/";
    ASSERT_NE(folder, "TableViewConfig/");

    constexpr int kTables = 30;
    for (int table = 0; table < kTables; ++table) {
        for (int drag = 0; drag < 3; ++drag) {
            manager->setColumnsWidth(QString("Table%1").arg(table), {100 + table, 50 + drag});
        }
    }
    App::Release();
    for (int table = 0; table < kTables; ++table) {
        EXPECT_EQ(widthsOnDisk(folder + QString("Table%1.json").arg(table)), (QVector<int>{100 + table, 52})) << table;
    }
    EXPECT_FALSE(app.logger->contains("Не удалось открыть файл для записи:"));
}
