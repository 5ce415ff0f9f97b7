#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Settings/LoggerModel/GuiLogger.h"
#include "GUI/Settings/LoggerModel/LoggerModel.h"
#include "GUI/Settings/SettingsModel.h"
#include "ImmutableDirectory.h"
#include "StartedApplication.h"
#include "application_settings/LoggerSettings.h"

using velmora::ecs::App;
using velmora::ecs::gui::LoggerModel;

namespace {

class CountingLoggerSettings : public velmora::application_settings::LoggerSettings {
public:
    bool save() override
    {
        ++saves;
        return true;
    }
    int saves = 0;
};

// Output of a program run to its end, as text.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The started application with the logger stand-in as the process logger, the journal of the
// tests first on PATH and the real GNU tar behind it.
class LoggerModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = new ecs_test::StartedApplication;
        started->start();
        bin = started->root.path() + "/bin";
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/journalctl"), bin + "/journalctl");
        path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ":" + path);
    }
    static void TearDownTestSuite()
    {
        qputenv("PATH", path);
        delete started;
        started = nullptr;
    }
    void SetUp() override
    {
        settings = std::make_shared<CountingLoggerSettings>();
        App::GetInstance()->m_loggerSettings = settings;
        QFile::remove(bin + "/journalctl.hang");
        QFile::remove(bin + "/tar");
        QFile source(bin + "/journalctl.source");
        ASSERT_TRUE(source.open(QIODevice::WriteOnly | QIODevice::Truncate));
        source.write("Dec 19 10:00:01 console vlm_ecs[7]: first line\nDec 19 10:00:02 console vlm_ecs[7]: second line\n");
        media = started->root.path() + "/media/" + QString::fromLatin1(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir().mkpath(media);
        model()->setProgramTimeout(LoggerModel::kProgramTimeoutMs);
    }
    void TearDown() override
    {
        model()->stopWatchingSystemlog();
        App::GetInstance()->m_loggerSettings.reset();
    }

    static LoggerModel* model()
    {
        return qobject_cast<LoggerModel*>(
            App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("LoggerModel").value<QObject*>());
    }
    static velmora::ecs::gui::SettingsModel* settingsModel() { return App::GetInstance()->GetGui()->m_settingsModel; }
    // Runs one export to its end; the texts the page was shown, in order.
    QStringList exportTo(const QString& medium)
    {
        QSignalSpy shown(settingsModel(), &velmora::ecs::gui::SettingsModel::showInfo);
        QSignalSpy busy(model(), &LoggerModel::isBusyChanged);
        model()->exportSystemLog(medium);
        EXPECT_TRUE(ecs_test::waitUntil([&] { return !model()->isBusy(); }, 60000));
        ecs_test::waitUntil([&] { return shown.count() >= 2; }, 2000);
        busyChanges = busy.count();
        QStringList texts;
        for (const auto& arguments : shown) {
            texts << arguments.at(0).toString();
        }
        return texts;
    }
    QStringList archives(const QString& medium) const
    {
        return QDir(medium).entryList({"logs_*.tar.gz"}, QDir::Files);
    }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline QString bin;
    static inline QByteArray path;
    std::shared_ptr<CountingLoggerSettings> settings;
    QString media;
    int busyChanges = 0;
};

TEST_F(LoggerModelTest, TypeAndSeverityGoToTheConfigurationAndTheProcessLogger)
{
    EXPECT_EQ(model()->getLoggerType(), "syslog");
    model()->setLoggerType("console");
    EXPECT_EQ(settings->type, "console");
    EXPECT_EQ(settings->saves, 1);

    model()->setLoggerSeverity(4);
    EXPECT_EQ(settings->severity, 4);
    EXPECT_EQ(settings->saves, 2);
    EXPECT_EQ(model()->getLoggerSeverity(), 4);
    // The process logger now drops a warning and keeps an error.
    started->logger->clear();
    model()->log(3, "a warning from the page");
    ECS_LOG(ERROR) << "an error after the change";
    EXPECT_FALSE(started->logger->contains("a warning from the page"));
    EXPECT_TRUE(started->logger->contains("an error after the change"));
    model()->setLoggerSeverity(0);
    model()->setLoggerSeverity(9);
    EXPECT_EQ(settings->severity, 0);
}

TEST_F(LoggerModelTest, WithoutConfigurationDefaultsAndNothingStored)
{
    App::GetInstance()->m_loggerSettings.reset();
    EXPECT_EQ(model()->getLoggerType(), "syslog");
    EXPECT_EQ(model()->getLoggerSeverity(), 2);
    model()->setLoggerType("console");
    EXPECT_EQ(settings->saves, 0);
}

TEST_F(LoggerModelTest, PageLogsOnlyTraceToWarning)
{
    started->logger->clear();
    for (int severity : {-1, 0, 1, 2, 3, 4, 5, 6}) {
        model()->log(severity, QString("page line %1").arg(severity));
    }
    for (int severity : {0, 1, 2, 3}) {
        EXPECT_TRUE(started->logger->contains("page line " + std::to_string(severity))) << severity;
    }
    for (int severity : {-1, 4, 5, 6}) {
        EXPECT_FALSE(started->logger->contains("page line " + std::to_string(severity))) << severity;
    }
}

TEST_F(LoggerModelTest, WatchingHandsLinesFromManyThreadsToThePage)
{
    QSignalSpy watching(model(), &LoggerModel::isWatchingChanged);
    model()->watchSystemlog();
    model()->watchSystemlog();
    EXPECT_TRUE(model()->isWatching());
    EXPECT_EQ(watching.count(), 1);

    QStringList records;
    QObject::connect(model(), &LoggerModel::newLogRecord, model(), [&](const QString& rec) {
        if (rec.contains("from thread")) {
            records << rec;
        }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] { ECS_LOG(ERROR) << "from thread " << t; });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    ASSERT_TRUE(ecs_test::waitUntil([&] { return records.size() == 4; }, 10000)) << records.join("|").toStdString();
    for (const QString& record : records) {
        EXPECT_TRUE(record.startsWith("E: [Ecs] ")) << record.toStdString();
    }

    model()->stopWatchingSystemlog();
    EXPECT_FALSE(model()->isWatching());
    EXPECT_EQ(watching.count(), 2);
    records.clear();
    ECS_LOG(ERROR) << "from thread after";
    QCoreApplication::processEvents();
    EXPECT_TRUE(records.isEmpty());
}

TEST_F(LoggerModelTest, GuiLoggerPrefixesEverySeverity)
{
    LoggerModel owner;
    auto guiLogger = std::make_shared<velmora::ecs::gui::GuiLogger>(&owner);
    QSignalSpy records(&owner, &LoggerModel::newLogRecord);
    const char* expected[] = {"T: x", "D: x", "I: x", "W: x", "E: x", "F: x", "A: x"};
    for (int severity = 0; severity <= 6; ++severity) {
        guiLogger->log(static_cast<velmora::logger::LogSeverity>(severity), "x");
    }
    ASSERT_EQ(records.count(), 7);
    for (int severity = 0; severity <= 6; ++severity) {
        EXPECT_EQ(records.at(severity).at(0).toString(), expected[severity]);
    }
    guiLogger->clearOwner();
    guiLogger->log(velmora::logger::ERROR, "after");
    EXPECT_EQ(records.count(), 7);
}

TEST_F(LoggerModelTest, ModelGoneWhileWatchingDetachesItsLogger)
{
    auto* page = new LoggerModel;
    page->watchSystemlog();
    ASSERT_NE(started->logger->getChild().lock(), nullptr);
    delete page;
    EXPECT_EQ(started->logger->getChild().lock(), nullptr);
    ECS_LOG(ERROR) << "after the page";
}

TEST_F(LoggerModelTest, ExportBuildsArchiveOfTheJournal)
{
    for (const QString& medium : {media + "/USB STICK", media + "/--x"}) {
        SCOPED_TRACE(medium.toStdString());
        QDir().mkpath(medium);
        const QStringList texts = exportTo(medium);
        EXPECT_EQ(texts, QStringList({"Exporting logs...", "Export logs succeeded"}));
        EXPECT_EQ(busyChanges, 2);
        const QStringList built = archives(medium);
        ASSERT_EQ(built.size(), 1);
        const QString archive = medium + "/" + built.first();
        EXPECT_TRUE(run("tar", {"-tzf", archive}).split('\n').contains("opt/velmora/zephra/var/log/syslog"));
        EXPECT_EQ(run("tar", {"-xzOf", archive, "opt/velmora/zephra/var/log/syslog"}),
                  "Dec 19 10:00:01 console vlm_ecs[7]: first line\nDec 19 10:00:02 console vlm_ecs[7]: second line\n");
        EXPECT_EQ(QProcess::execute("gzip", {"-t", archive}), 0);
    }
    QFile calls(bin + "/journalctl.calls");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(calls.readAll().startsWith("-t vlm_ecs -n all --no-pager\n"));
}

TEST_F(LoggerModelTest, TwoExportsInOneSecondKeepBothArchives)
{
    exportTo(media);
    exportTo(media);
    // Same second or not, two archives.
    EXPECT_EQ(archives(media).size(), 2);
}

TEST_F(LoggerModelTest, FailingTarIsReported)
{
    QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/failing-tar"), bin + "/tar");
    started->logger->clear();
    EXPECT_EQ(exportTo(media), QStringList({"Exporting logs...", "Errors occured during logs exporting"}));
    EXPECT_TRUE(started->logger->contains("exportSystemLog failed res: 2"));
    EXPECT_FALSE(model()->isBusy());
}

TEST_F(LoggerModelTest, UnusableMediumShowsErrorWithoutBusyPhase)
{
    // Read-only even for root.
    const QString readOnly = media + "/ro";
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    ecs_test::ImmutableDirectory immutable(readOnly);
    for (const QString& medium : {media + "/missing", readOnly}) {
        SCOPED_TRACE(medium.toStdString());
        if (medium == readOnly && QFileInfo(readOnly).isWritable()) {
            ADD_FAILURE() << "the medium cannot be made read-only here";
            continue;
        }
        QSignalSpy shown(settingsModel(), &velmora::ecs::gui::SettingsModel::showInfo);
        QSignalSpy busy(model(), &LoggerModel::isBusyChanged);
        model()->exportSystemLog(medium);
        ASSERT_EQ(shown.count(), 1);
        EXPECT_EQ(shown.at(0).at(0).toString(), "An error occured during logs exporting");
        EXPECT_EQ(busy.count(), 0);
        EXPECT_TRUE(started->logger->contains("Unable to export syslog to the specified path: " + medium.toStdString()));
    }
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(LoggerModelTest, HangingJournalBuildsNothingAndClearsBusy)
{
    QFile(bin + "/journalctl.hang").open(QIODevice::WriteOnly);
    model()->setProgramTimeout(500);
    const QStringList texts = exportTo(media);
    EXPECT_EQ(texts.last(), "An error occured during logs exporting");
    EXPECT_TRUE(archives(media).isEmpty());
    EXPECT_FALSE(model()->isBusy());
}

TEST_F(LoggerModelTest, SecondExportWhileBusyIsRefused)
{
    QFile(bin + "/journalctl.hang").open(QIODevice::WriteOnly);
    model()->setProgramTimeout(1500);
    QSignalSpy busy(model(), &LoggerModel::isBusyChanged);
    model()->exportSystemLog(media);
    EXPECT_TRUE(model()->isBusy());
    started->logger->clear();
    model()->exportSystemLog(media);
    EXPECT_TRUE(started->logger->contains("refused"));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return !model()->isBusy(); }, 60000));
    EXPECT_EQ(busy.count(), 2);
    EXPECT_TRUE(archives(media).isEmpty());
}

} // namespace
