// The module's pages come compiled with the library: the engine loads their units as they are
// and compiles nothing at run time, so it writes nothing into its run-time cache for them. A
// page of this test's own, from a file, is compiled at run time and cached there, which shows
// that the cache is at work.
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class CompiledPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cacheHome.isValid());
        qputenv("XDG_CACHE_HOME", cacheHome.path().toUtf8());
        qunsetenv("QML_DISABLE_DISK_CACHE");
        engine = std::make_unique<QQmlEngine>();
    }

    // Files in the engine's run-time cache of compiled QML.
    int cachedFiles() const
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/qmlcache";
        return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot).size();
    }

    void load(const QUrl& url)
    {
        QQmlComponent component(engine.get(), url);
        ASSERT_EQ(component.status(), QQmlComponent::Ready) << component.errorString().toStdString();
    }

    QTemporaryDir cacheHome;
    QTemporaryDir pages;
    std::unique_ptr<QQmlEngine> engine;
};

TEST_F(CompiledPagesTest, PageFromAFileIsCompiledAtRunTimeAndCached)
{
    const QString path = pages.path() + "/Probe.qml";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("import QtQuick 2.15\nItem { property int answer: 6 * 7 }\n");
    file.close();
    const int before = cachedFiles();
    load(QUrl::fromLocalFile(path));
    EXPECT_EQ(cachedFiles(), before + 1);
}

TEST_F(CompiledPagesTest, ModulePagesLoadTheirCompiledUnits)
{
    for (const char* page : {"qrc:/common/qml/Components/PendingPage.qml", "qrc:/common/qml/Components/ToolTipText.qml"}) {
        const int before = cachedFiles();
        load(QUrl(page));
        EXPECT_EQ(cachedFiles(), before) << page;
    }
}

} // namespace
