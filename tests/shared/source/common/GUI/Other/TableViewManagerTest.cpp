#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QJSValue>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include "GUI/GuiBase.h"
#include "GUI/Other/TableViewManager.h"
#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::TableViewManager;
using velmora::ecs::settings::CommonData;

namespace {

ecs_test::StartedApplication* g_tableViewManagerApp = nullptr;

TableViewManager* manager()
{
    return App::GetInstance()->GetGui()->m_tableViewManager;
}

QString userDir()
{
    return App::GetInstance()->GetSettings()->getCurrentUserDir();
}

QString folder()
{
    return userDir() + "TableViewConfig/";
}

void writeTableViewFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything below a directory, recursively, hidden files too.
QStringList listing(const QString& directory)
{
    QStringList entries;
    QDirIterator it(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << it.next();
    }
    entries.sort();
    return entries;
}

class TableViewManagerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_tableViewManagerApp = new ecs_test::StartedApplication;
        g_tableViewManagerApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_tableViewManagerApp;
        g_tableViewManagerApp = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(manager(), nullptr);
        ASSERT_FALSE(userDir().isEmpty());
        // A write of an earlier test still on its way would land in the next one's folder.
        manager()->flush();
        QDir(folder()).removeRecursively();
        g_tableViewManagerApp->logger->clear();
    }
    void TearDown() override
    {
        manager()->flush();
        QDir(folder()).removeRecursively();
    }

    static bool logged(const std::string& line) { return g_tableViewManagerApp->logger->contains(line); }
};

TEST_F(TableViewManagerTest, WidthsRoundTripThroughAnIndentedJsonFile)
{
    manager()->setColumnsWidth("RoutesTable", {120, 80, 200});
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), (QVector<int>{120, 80, 200}));
    manager()->flush();
    const QString path = folder() + "RoutesTable.json";
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(readFile(path), QByteArray("{\n    \"columnWidths\": [\n        120,\n        80,\n        200\n    ],\n"
                                         "    \"version\": \"1.0\"\n}\n"));

    QProcess tool;
    tool.start("python3", {"-c", "import json,sys; print(json.dumps(json.load(open(sys.argv[1]))))", path});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.readAllStandardOutput().trimmed(), R"({"columnWidths": [120, 80, 200], "version": "1.0"})");
    QProcess jsonTool;
    jsonTool.start("python3", {"-m", "json.tool", path});
    ASSERT_TRUE(jsonTool.waitForFinished(60000));
    EXPECT_EQ(jsonTool.exitCode(), 0);

    manager()->setColumnsWidth("RoutesTable", {});
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), QVector<int>());
    manager()->flush();
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), QVector<int>());
    EXPECT_FALSE(logged("Файл не содержит"));
    // Nothing is left beside the file.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"RoutesTable.json"});
}

TEST_F(TableViewManagerTest, TheReaderKeepsOnlyWholeNumbers)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    struct Case {
        const char* contents;
        QVector<int> widths;
        const char* line; // the error line, or null
    };
    const Case cases[] = {
        {R"({"columnWidths": [100, "x", 50.5, 70]})", {100, 0, 70}, nullptr},
        {R"({"columnWidths": [1e12, -3e10, -5, true, null, [1], {"a": 1}, 0]})", {0, 0, -5, 0}, nullptr},
        {R"({"version": "1.0"})", {}, "Файл не содержит данных о ширине столбцов"},
        {R"({"columnWidths": 120})", {}, "Файл не содержит данных о ширине столбцов"},
        {R"([120, 80])", {}, "Файл не содержит данных о ширине столбцов"},
        {R"({"columnWidths": [120, )", {}, "Неверный JSON формат в файле:"},
        {"", {}, "Неверный JSON формат в файле:"},
    };
    const QString path = folder() + "T.json";
    for (const Case& c : cases) {
        g_tableViewManagerApp->logger->clear();
        writeTableViewFile(path, c.contents);
        EXPECT_EQ(manager()->getColumnsWidth("T"), c.widths) << c.contents;
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line)) << c.contents;
        }
    }
    g_tableViewManagerApp->logger->clear();
    writeTableViewFile(path, "{,");
    manager()->getColumnsWidth("T");
    EXPECT_TRUE(logged(("Неверный JSON формат в файле:" + path).toStdString()));
}

TEST_F(TableViewManagerTest, WithoutTheFolderNothingIsLoggedAndAMissingFileIsNamed)
{
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), QVector<int>());
    EXPECT_TRUE(g_tableViewManagerApp->logger->lines().empty());

    ASSERT_TRUE(QDir().mkpath(folder()));
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), QVector<int>());
    EXPECT_TRUE(logged(("Не удалось открыть файл для чтения:" + folder() + "RoutesTable.json").toStdString()));
}

TEST_F(TableViewManagerTest, TheEmptyIdentifierIsTheFileDotJson)
{
    manager()->setColumnsWidth("", {40, 300});
    manager()->flush();
    EXPECT_TRUE(QFile::exists(folder() + ".json"));
    EXPECT_EQ(manager()->getColumnsWidth(""), (QVector<int>{40, 300}));
}

TEST_F(TableViewManagerTest, IdentifiersThatWouldLeaveTheFolderAreRefused)
{
    const QString outside = userDir() + "x.json";
    QFile::remove(outside);
    const char* const refused[] = {"../x", "a/b", "a\\b", ".", "..", ".hidden", "tab\there", "line\nbreak"};
    for (const char* id : refused) {
        g_tableViewManagerApp->logger->clear();
        manager()->setColumnsWidth(QString::fromLatin1(id), {1, 2});
        EXPECT_EQ(manager()->getColumnsWidth(QString::fromLatin1(id)), QVector<int>()) << id;
        EXPECT_TRUE(logged("refused table identifier")) << id;
    }
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QDir(folder() + "a").exists());
    // Nothing was written in the folder either.
    EXPECT_TRUE(listing(folder()).isEmpty()) << listing(folder()).join(' ').toStdString();
}

TEST_F(TableViewManagerTest, WithoutAUserDirectoryNothingIsWrittenAnywhere)
{
    CommonData* common = App::GetInstance()->GetSettings()->commonData();
    const QVariant user = common->getCommonData(CommonData::CURRENT_USER);
    common->setCommonData(CommonData::CURRENT_USER, "NoSuchUser");
    ASSERT_TRUE(userDir().isEmpty());

    QTemporaryDir work;
    const QString previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    const QStringList before = listing(work.path());
    const QStringList rootBefore = listing(g_tableViewManagerApp->root.path());
    manager()->setColumnsWidth("RoutesTable", {120, 80, 200});
    EXPECT_EQ(manager()->getColumnsWidth("RoutesTable"), QVector<int>());
    const QStringList after = listing(work.path());
    const QStringList rootAfter = listing(g_tableViewManagerApp->root.path());
    QDir::setCurrent(previousDir);
    common->setCommonData(CommonData::CURRENT_USER, user);

    EXPECT_EQ(before, after);
    EXPECT_TRUE(after.isEmpty());
    for (const QString& entry : rootAfter) {
        EXPECT_FALSE(entry.contains("TableViewConfig")) << entry.toStdString();
    }
}

// The shared table of the pages, over the manager.
class VlmTableViewTest : public TableViewManagerTest {
protected:
    // A table named `name` with three columns of 100, 110 and 130 by default.
    std::unique_ptr<QObject> makeTable(const QString& name)
    {
        QQmlEngine* engine = App::GetInstance()->getEngine();
        QQmlComponent component(engine, QUrl("qrc:/common/qml/Components/VLMTableView.qml"));
        QVariantList columns;
        for (const auto& [title, width] : {std::pair<const char*, int>{"Name", 100}, {"ETA", 110}, {"Length", 130}}) {
            columns << QVariantMap{{"title", title}, {"role", QString(title).toLower()}, {"width", width}};
        }
        // As a page declares it: the name and the columns are there when the table completes.
        QObject* table =
            component.createWithInitialProperties({{"objectName", name}, {"columns", columns}}, engine->rootContext());
        EXPECT_NE(table, nullptr) << component.errorString().toStdString();
        return std::unique_ptr<QObject>(table);
    }
    static QVariantList widthsOf(QObject* table)
    {
        return qvariant_cast<QJSValue>(table->property("columnWidths")).toVariant().toList();
    }
};

TEST_F(VlmTableViewTest, StoredWidthsComeBackWhenTheyFitTheColumns)
{
    struct Case {
        QVector<int> stored;
        QVariantList shown;
    };
    const Case cases[] = {
        {{120, 80, 200}, {120, 80, 200}},
        // A width below 10 leaves the column at its default.
        {{120, 5, 200}, {120, 110, 200}},
        // Another number of widths leaves every column at its default.
        {{120, 80}, {100, 110, 130}},
        {{120, 80, 200, 50}, {100, 110, 130}},
        {{}, {100, 110, 130}},
    };
    for (const Case& c : cases) {
        manager()->setColumnsWidth("RoutesTable", c.stored);
        auto table = makeTable("RoutesTable");
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(widthsOf(table.get()), c.shown) << c.stored.size();
    }
}

TEST_F(VlmTableViewTest, EveryWidthChangeStoresAllWidthsInColumnOrder)
{
    auto table = makeTable("RouteEventsTable");
    ASSERT_NE(table, nullptr);
    QMetaObject::invokeMethod(table.get(), "setColumnWidth", Q_ARG(QVariant, 1), Q_ARG(QVariant, 150.4));
    EXPECT_EQ(manager()->getColumnsWidth("RouteEventsTable"), (QVector<int>{100, 150, 130}));
    QMetaObject::invokeMethod(table.get(), "setColumnWidth", Q_ARG(QVariant, 2), Q_ARG(QVariant, 3));
    EXPECT_EQ(manager()->getColumnsWidth("RouteEventsTable"), (QVector<int>{100, 150, 10}));
    EXPECT_EQ(widthsOf(table.get()), (QVariantList{100, 150, 10}));
    // A new table of that name starts where the user left it.
    auto again = makeTable("RouteEventsTable");
    EXPECT_EQ(widthsOf(again.get()), (QVariantList{100, 150, 10}));
}

// A drag of a column border shows every step and writes the file once, when the border is let go.
TEST_F(VlmTableViewTest, ADragOfAColumnBorderIsStoredOnceAtItsEnd)
{
    auto table = makeTable("DraggedTable");
    ASSERT_NE(table, nullptr);
    QQuickWindow window;
    window.resize(500, 200);
    auto* item = qobject_cast<QQuickItem*>(table.get());
    ASSERT_NE(item, nullptr);
    item->setParentItem(window.contentItem());
    item->setSize(QSizeF(500, 200));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString path = folder() + "DraggedTable.json";
    QFile::remove(path);
    // The border of the first column sits on its right edge, in the middle of the header.
    const double headerHeight = item->property("headerHeight").toDouble();
    QPoint at(100, static_cast<int>(headerHeight / 2));
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 5; ++step) {
        at.rx() += 6;
        QTest::mouseMove(&window, at);
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return widthsOf(table.get()).value(0).toInt() > 110; }));
    EXPECT_FALSE(QFile::exists(path));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return QFile::exists(path); }));
    const QVariantList shown = widthsOf(table.get());
    EXPECT_EQ(manager()->getColumnsWidth("DraggedTable"),
              (QVector<int>{shown.value(0).toInt(), shown.value(1).toInt(), shown.value(2).toInt()}));
    EXPECT_EQ(shown.value(1).toInt(), 110);
    item->setParentItem(nullptr);
}

} // namespace
