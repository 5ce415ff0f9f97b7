/*
 * Exercises the model behind the list of radar recordings: listing, sizes, selection, deletion,
 * recording and export to a mounted medium. A start or stop leaves the model as event 71 or 72,
 * and the radar side's answer returns as 73 or 75 through Router, which passes it to the
 * application's own model or to a local one that a test has set. Application, dispatcher and radar
 * are shared by a suite, so SetUp and TearDown flush what is queued, rebuild the records folder
 * and end a recording left running. The export tests use a derived fixture that skips without test
 * volumes. Answers and export results arrive from other threads, so the tests wait for them before
 * they look at the model.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <memory>
#include <tuple>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "ManualTimeSource.h"
#include "StartedApplication.h"
#include "TestMedia.h"
#include "utils/ecsUtils.h"
#include "TestUtils.h"
#include "event_dispatch/IEventHandler.h"
#include "logger/Log.h"
#include "radar/RadarStandIn.h"
#include "utils/SystemPaths.h"

using velmora::ecs::App;
using RecordModel = velmora::ecs::gui::RadarRecordModel;

namespace {

// The module's event router on the dispatcher's thread; the answers of a recording go to the
// test's own model instead while one is set.
class Router : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        // Loaded once, so the null check and the call below use the same pointer even if a test
        // changes target in between.
        RecordModel* own = target.load();
        if (own != nullptr && id == 73) {
            // The payload of 73 has to hold exactly a std::filesystem::path: any_cast throws for
            // another type, even for a string with the same text.
            own->recordingStarted(std::any_cast<std::filesystem::path>(payload).string());
        } else if (own != nullptr && id == 75) {
            // The payload of 75 is not read, so a test may inject it with an empty std::any.
            own->recordingStopped();
        } else {
            // Other events take the real route, and so do 73 and 75 while target is null; the
            // round trip through the GUI's own model depends on that.
            router.ProcessEvent(id, sender, payload);
        }
    }
    std::any getSynchronizationContext() const override { return {}; }
    // Asks the real router, so 73 and 75 reach a test's model only as long as that router accepts
    // them.
    bool isEventAcceptable(int id) const override { return router.isEventAcceptable(id); }
    velmora::ecs::EventProcessorEcs router;
    // Written by the test and read on the dispatcher's thread, hence atomic. The pointer does not
    // own the model.
    std::atomic<RecordModel*> target{nullptr};
};

// Reads the name of the thread that logs, from the kernel's view of it.
class ThreadNameLogger : public velmora::logger::BaseLogger {
public:
    // /proc/thread-self stands for the thread that opens it, so the name has to be read here,
    // inside the logging call; read later by the test, it would be the test thread's own name.
    void log(velmora::logger::LogSeverity, const std::string& line) override
    {
        std::ifstream comm("/proc/thread-self/comm");
        std::string name;
        std::getline(comm, name);
        // Several threads may log at once. The lock covers just the append, after the file has
        // been read; a reader of lines has to take the same mutex.
        std::lock_guard<std::mutex> lock(mutex);
        lines.emplace_back(name, line);
    }
    void flush() override {}
    std::mutex mutex;
    // Name of the logging thread first, its message second.
    std::vector<std::pair<std::string, std::string>> lines;
};

// Makes a file of the wanted size without writing data: WriteOnly empties an existing file, then
// resize extends it with zeros. A second call for the same path therefore sets a new size, as the
// export test does when a.db goes from 100 to 300 bytes. A failed ASSERT leaves this helper and
// not the test that called it.
void writeRecordFile(const QString& path, qint64 size)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// Shares one application, router and radar per suite, while a test starts with an empty records
// folder and no current radar. A suite derived from this one runs the static set-up and tear-down
// again for itself, so the statics have to be usable a second time.
class RadarRecordModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Comes first because the rest of the set-up needs it: the dispatcher belongs to it, and
        // recordsDir() is built from its root.
        app = new ecs_test::StartedApplication;
        app->start();
        router = std::make_shared<Router>();
        app->dispatcher->subscribe(router, 1);
        radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
        radar->setRecordsDirectory(recordsDir().toStdString());
        // The lambda is asked for the time on demand, so a recording ages by what a test stores in
        // clockNow and not by the real time that passes.
        radar->setClock([] { return clockNow.load(); });
        radar->listen();
    }
    static void TearDownTestSuite()
    {
        // Queued events are delivered while router and radar still exist. Both are let go before
        // the application whose dispatcher they work with.
        app->dispatcher->flush();
        router.reset();
        radar.reset();
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        // Events left by the previous test are handled before the folder is wiped, so a late one
        // cannot touch the files of the test that begins.
        ASSERT_TRUE(app->dispatcher->flush());
        QDir(recordsDir()).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(recordsDir()));
        app->dispatcher->clearSent();
        // Index -1 means no current radar. A change of the index sends settings to the radar
        // module, so the dispatcher is flushed and its record cleared once more afterwards;
        // otherwise a test would find those events among its own.
        settings()->setCurrentRadarIndex(-1);
        ASSERT_TRUE(app->dispatcher->flush());
        app->dispatcher->clearSent();
    }
    void TearDown() override
    {
        // A test that failed midway may leave the radar recording. Event 72 is then given to it
        // directly, without a model; the flush carries its answer on, and sendPostedEvents runs
        // what was posted to this thread as a result.
        if (!radar->recordingFile().empty()) {
            radar->onModuleEvent(72, std::any(0));
            app->dispatcher->flush();
            QCoreApplication::sendPostedEvents();
        }
        router->target.store(nullptr);
        // This model lives as long as the application, so a recording state left in it would carry
        // over into the next test.
        if (gui()->m_radarRecordModel->isRecording()) {
            gui()->m_radarRecordModel->recordingStopped();
        }
    }

    static QString recordsDir() { return app->root.path() + "/RadarRecords"; }
    static velmora::ecs::gui::GuiBase* gui() { return App::GetInstance()->GetGui(); }
    static velmora::ecs::gui::RadarSensorSettingsModel* settings() { return gui()->m_radarSensorSettingsModel; }
    // Reads the names through data() in row order, as a view would, so comparing with a list
    // checks the sorting as well as the content.
    static QStringList names(const RecordModel& model)
    {
        QStringList out;
        for (int row = 0; row < model.rowCount(); ++row) {
            out << model.data(model.index(row), RecordModel::NameRole).toString();
        }
        return out;
    }
    // The text of the next exportProcessChanged, or empty when none comes.
    static QString nextMessage(QSignalSpy& spy)
    {
        // Messages already received are skipped: with one in the spy, the wait is for a second,
        // and at(1) is returned. Call this after starting an action and before the event loop runs
        // again, or its message counts as an old one.
        const int before = spy.count();
        if (!ecs_test::waitUntil([&] { return spy.count() > before; })) {
            return {};
        }
        return spy.at(before).at(0).toString();
    }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<Router> router;
    static std::shared_ptr<platform::RadarStandIn> radar;
    // Atomic because the radar may ask for the time on another thread than the test that moves it.
    static std::atomic<std::chrono::system_clock::time_point> clockNow;
};

ecs_test::StartedApplication* RadarRecordModelTest::app = nullptr;
std::shared_ptr<Router> RadarRecordModelTest::router;
std::shared_ptr<platform::RadarStandIn> RadarRecordModelTest::radar;
// Starts at a fixed moment. Tests add to the current value and nothing sets it back, so they must
// rely on differences and not on an absolute time.
std::atomic<std::chrono::system_clock::time_point> RadarRecordModelTest::clockNow{
    std::chrono::system_clock::from_time_t(1800000000)};

TEST_F(RadarRecordModelTest, ListsOnlyDbFilesNewestFirst)
{
    // An hour back, so that the latest offset below, 30 minutes, still lies in the past.
    const QDateTime base = QDateTime::currentDateTime().addSecs(-3600);
    int minutes = 0;
    for (const char* name : {"old.db", "new.db", "middle.db", "notes.txt", "old.db.bak", ".hidden.db"}) {
        writeRecordFile(recordsDir() + "/" + name, 10);
        QFile file(recordsDir() + "/" + name);
        // setFileTime works on an open file only, and writeRecordFile has closed its own.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The offset in minutes decides the expected order: old.db gets 0, new.db 30 and middle.db
        // 20. The other three get their position, 3 to 5, and should not be listed anyway.
        // UPPER.DB, set to 10 below, belongs between middle.db and old.db.
        const int order = QString(name) == "new.db" ? 30 : QString(name) == "middle.db" ? 20 : minutes;
        ASSERT_TRUE(file.setFileTime(base.addSecs(order * 60), QFileDevice::FileModificationTime));
        ++minutes;
    }
    // A directory with a matching name has to stay out of the list as well.
    ASSERT_TRUE(QDir().mkpath(recordsDir() + "/folder.db"));
    // Name filters ignore case; hidden files stay out.
    writeRecordFile(recordsDir() + "/UPPER.DB", 10);
    {
        QFile file(recordsDir() + "/UPPER.DB");
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(base.addSecs(10 * 60), QFileDevice::FileModificationTime));
    }

    RecordModel model;
    // Attached before the first refresh, so it watches the rows arrive. Fatal ends the run at the
    // first breach of the item model contract.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.recordsDirectory(), recordsDir());
    model.refresh();
    EXPECT_EQ(names(model), QStringList({"new.db", "middle.db", "UPPER.DB", "old.db"}));
    EXPECT_EQ(model.roleNames().value(RecordModel::NameRole), "NameRole");
    EXPECT_EQ(model.roleNames().value(RecordModel::SizeRole), "SizeRole");
    EXPECT_EQ(model.roleNames().value(RecordModel::SelectedRole), "SelectedRole");
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 10), QVariant(false));
    EXPECT_FALSE(model.data(model.index(0), Qt::SizeHintRole).isValid());
    // Four rows are listed, so index(5) is invalid, and data() has to answer it with an empty
    // value.
    EXPECT_FALSE(model.data(model.index(5), RecordModel::NameRole).isValid());

    // A refresh empties the selection.
    model.setSelection(1, true);
    EXPECT_TRUE(model.isSelected());
    model.refresh();
    EXPECT_FALSE(model.isSelected());
    EXPECT_TRUE(model.selection().isEmpty());
}

TEST_F(RadarRecordModelTest, SizeInBinaryUnitsAndNothingForAMissingFile)
{
    // 1572864 bytes are 1.5 times 1024 times 1024, hence "1.50 MiB"; in decimal units it would
    // read 1.57.
    writeRecordFile(recordsDir() + "/a.db", 1572864);
    RecordModel model;
    model.refresh();
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), RecordModel::SizeRole).toString(), "1.50 MiB");
    // No refresh follows, so the model still has its row. The size is taken from the file when
    // asked for and not kept from the listing, which is why it turns invalid at once.
    ASSERT_TRUE(QFile::remove(recordsDir() + "/a.db"));
    EXPECT_FALSE(model.data(model.index(0), RecordModel::SizeRole).isValid());
}

TEST_F(RadarRecordModelTest, StartWithoutCurrentRadarTellsTheUserAndSendsNothing)
{
    RecordModel model;
    QSignalSpy messages(&model, &RecordModel::exportProcessChanged);
    // SetUp has left the current radar at -1. The message is there as soon as the call returns,
    // with no wait.
    model.startRecord(true);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.at(0).at(0).toString(), "Failed to find active radar");
    // An event still on its way would be missed without the flush, and the check for no event 71
    // would mean nothing.
    ASSERT_TRUE(app->dispatcher->flush());
    EXPECT_TRUE(app->dispatcher->sent(71).empty());
}

TEST_F(RadarRecordModelTest, RecordingRoundTripThroughTheRadarModule)
{
    // The application's own model, because Router passes the answers to the real router while its
    // target is null.
    RecordModel* model = gui()->m_radarRecordModel;
    ASSERT_NE(model, nullptr);
    velmora::ecs::gui::MessagesModel* messages = gui()->m_messagesModel;
    ASSERT_NE(messages, nullptr);
    settings()->setCurrentRadarIndex(1);
    app->dispatcher->clearSent();

    model->startRecord(true);
    ASSERT_TRUE(app->dispatcher->flush());
    const auto starts = app->dispatcher->sent(71);
    ASSERT_EQ(starts.size(), 1U);
    // The payload carries the current radar and the flag given to startRecord. The extra
    // parentheses keep the comma between the template arguments from splitting the macro's
    // argument.
    EXPECT_TRUE((std::any_cast<std::tuple<int, bool>>(starts[0].payload) == std::tuple<int, bool>(1, true)));
    EXPECT_EQ(starts[0].sender.name, "");

    // Sending the start does not make the model record; the radar's answer does, and it comes by
    // way of the dispatcher's thread.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->isRecording(); }));
    const QString file = QString::fromStdString(radar->recordingFile().filename().string());
    // The name ends in the id of the radar that was current at the start, here 1.
    EXPECT_TRUE(file.endsWith("_1.db")) << file.toStdString();
    EXPECT_EQ(names(*model), QStringList{file});
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] { return messages->permanentMessagesList().contains("Radar image is recording"); }));

    // Created after the start, so a reset caused by the new file is not counted.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    model->stopRecord();
    ASSERT_TRUE(app->dispatcher->flush());
    const auto stops = app->dispatcher->sent(72);
    ASSERT_EQ(stops.size(), 1U);
    EXPECT_EQ(std::any_cast<int>(stops[0].payload), 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model->isRecording(); }));
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] { return !messages->permanentMessagesList().contains("Radar image is recording"); }));
    // The stop leaves the list as it is. A reset would make attached views drop their state
    // although the row is still the same.
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(RadarRecordModelTest, RecordingSizeGrowsEverySecondOnlyWhileThePageIsOpen)
{
    // The model's time is moved by hand here, apart from clockNow, which drives the radar. A test
    // second therefore has to be added to both.
    ecs_test::ManualTimeSource time(QDateTime::currentDateTime());
    RecordModel model(nullptr, &time);
    // Set before startRecord, or the answer would go to the application's model and this one would
    // not begin to record.
    router->target.store(&model);
    settings()->setCurrentRadarIndex(0);

    model.setRefreshWhenRecording(true);
    model.startRecord(false);
    // The answer brings both the state and the row; waiting for both makes row 0 valid for the
    // reads below.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.isRecording() && model.rowCount() == 1; }));
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    const auto size = [&] { return model.data(model.index(0), RecordModel::SizeRole).toString(); };
    EXPECT_EQ(size(), "64.00 KiB");

    for (const char* expected : {"128.00 KiB", "192.00 KiB"}) {
        // The file grows before the model's second passes, so the row is announced with its new
        // size. One second adds 64 KiB: 64, then 128, then 192.
        clockNow.store(clockNow.load() + std::chrono::seconds(1));
        radar->advanceRecording();
        time.advance(1000);
        EXPECT_EQ(size(), expected);
    }
    // One announcement for each of the two seconds, for the row being recorded.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 0);

    // Closed: the file still grows, but the row is not announced.
    model.setRefreshWhenRecording(false);
    clockNow.store(clockNow.load() + std::chrono::seconds(2));
    radar->advanceRecording();
    time.advance(2000);
    EXPECT_EQ(changes.count(), 2);
    // Opened again: announced again.
    model.setRefreshWhenRecording(true);
    time.advance(1000);
    EXPECT_EQ(changes.count(), 3);

    model.stopRecord();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model.isRecording(); }));
    // The page is still open, so it is the end of the recording that keeps these five seconds from
    // announcing the row.
    time.advance(5000);
    EXPECT_EQ(changes.count(), 3);
}

TEST_F(RadarRecordModelTest, SelectionAndDeletion)
{
    for (const char* name : {"a.db", "b.db", "c.db"}) {
        writeRecordFile(recordsDir() + "/" + name, 1);
    }
    RecordModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.refresh();
    ASSERT_EQ(model.rowCount(), 3);

    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    // Valid rows are 0 to 2. Row 3 and row -1 are ignored without a dataChanged.
    model.setSelection(model.rowCount(), true);
    model.setSelection(-1, true);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_FALSE(model.isSelected());

    // Selecting a row twice keeps one entry, so the size of the selection can be compared with the
    // number of rows.
    model.setSelection(0, true);
    model.setSelection(0, true);
    EXPECT_EQ(model.selection().size(), 1);
    EXPECT_TRUE(model.data(model.index(0), RecordModel::SelectedRole).toBool());
    EXPECT_FALSE(model.allSelected());
    model.setSelection(1, true);
    model.setSelection(2, true);
    EXPECT_TRUE(model.allSelected());
    model.setSelection(2, false);
    EXPECT_FALSE(model.allSelected());
    EXPECT_TRUE(model.isSelected());

    // Works as a switch: with two of three rows selected it completes the selection, and with all
    // three selected the second call empties it.
    model.selectAll();
    EXPECT_TRUE(model.allSelected());
    EXPECT_EQ(model.selection().size(), 3);
    model.selectAll();
    EXPECT_FALSE(model.allSelected());
    EXPECT_FALSE(model.isSelected());

    // Rows 0 and 2 are not neighbours, so removing one must not shift the model onto the wrong
    // file for the other.
    model.setSelection(0, true);
    model.setSelection(2, true);
    // Taken from the model before the deletion and not written as "b.db": the files are created
    // almost together, so their order by time is not fixed.
    const QStringList remaining{names(model).at(1)};
    model.deleteSelectedRecords();
    EXPECT_EQ(names(model), remaining);
    EXPECT_FALSE(model.isSelected());
    EXPECT_TRUE(model.selection().isEmpty());
}

// The exports, onto volumes of tests/support/with-test-media.sh: they write only onto a medium
// mounted now.
class RadarRecordMediaTest : public RadarRecordModelTest {
protected:
    void SetUp() override
    {
        // Skips before anything is changed, so neither the environment nor the shared fixture is
        // touched without media.
        if (!ecs_test::haveTestMedia()) {
            GTEST_SKIP() << "needs the test media";
        }
        // Read before the switch to the test root, so that TearDown can put the earlier value
        // back.
        m_systemRoot = qgetenv("ECS_SYSTEM_ROOT");
        ecs_test::useTestMediaSystemRoot();
        RadarRecordModelTest::SetUp();
    }
    void TearDown() override
    {
        // TearDown runs after a skipped SetUp too. Nothing was saved in that case, and
        // m_systemRoot must not be written back.
        if (!ecs_test::haveTestMedia()) {
            return;
        }
        // Undone in reverse order: the base class finishes with the test root still in place.
        RadarRecordModelTest::TearDown();
        qputenv("ECS_SYSTEM_ROOT", m_systemRoot);
    }

private:
    QByteArray m_systemRoot;
};

// A stick listed for the export and pulled out before it: the export fails, and nothing lands
// in its bare mount directory.
TEST_F(RadarRecordMediaTest, ExportOntoAStickPulledOutSinceTheQueryFails)
{
    writeRecordFile(recordsDir() + "/a.db", 100);
    ecs_test::PluggedStick stick;
    ASSERT_TRUE(stick.mounted());
    RecordModel model;
    // The list the recordings page offers.
    const QStringList media = velmora::ecs::ecsUtils::getAvaliableFlashes();
    ASSERT_TRUE(media.contains(stick.path())) << media.join(",").toStdString();
    model.refresh();
    // Listing and selecting happen while the stick is mounted, so the path handed to the export
    // below was valid when chosen. Its mount directory outlives the stick, so a check for an
    // existing directory would not notice the pull.
    model.selectAll();
    ASSERT_TRUE(stick.pull());
    QSignalSpy messages(&model, &RecordModel::exportProcessChanged);
    model.exportSelected(stick.path());
    EXPECT_EQ(nextMessage(messages), "An error occurred while exporting.");
    // Files found here would have been written to the disk below the mount point instead of the
    // stick.
    EXPECT_EQ(stick.leftBehind(), QStringList());
}

TEST_F(RadarRecordMediaTest, ExportToAMedium)
{
    writeRecordFile(recordsDir() + "/a.db", 100);
    writeRecordFile(recordsDir() + "/b.db", 200);
    ecs_test::PluggedStick stick("usb-export");
    ASSERT_TRUE(stick.mounted());
    const QString media = stick.path();
    RecordModel model;
    model.refresh();
    QSignalSpy messages(&model, &RecordModel::exportProcessChanged);
    QSignalSpy exporting(&model, &RecordModel::isExportingChanged);

    // Nothing selected: nothing to do, and nothing failed.
    model.exportSelected(media);
    // The state is set before exportSelected returns, even for an empty selection; the end is
    // reported later through the event loop.
    EXPECT_TRUE(model.isExporting());
    EXPECT_EQ(nextMessage(messages), "Export completed successfully.");
    EXPECT_FALSE(model.isExporting());
    // One change to exporting and one back.
    EXPECT_EQ(exporting.count(), 2);

    // The second selectAll, after the start, finds both rows selected and so clears them. Both
    // files must arrive nonetheless, so the export has to work on its own copy of the selection.
    model.selectAll();
    model.exportSelected(media);
    // The page may change the selection at once; the export copies what was selected.
    model.selectAll();
    EXPECT_EQ(nextMessage(messages), "Export completed successfully.");
    EXPECT_EQ(QFileInfo(media + "/RadarRecords/a.db").size(), 100);
    EXPECT_EQ(QFileInfo(media + "/RadarRecords/b.db").size(), 200);

    // Again: the files are there and are not overwritten.
    writeRecordFile(recordsDir() + "/a.db", 300);
    // The refresh has emptied the selection, so selectAll selects both rows here and does not
    // clear them.
    model.refresh();
    model.selectAll();
    model.exportSelected(media);
    // This text speaks of a file, unlike the one for a medium that is gone; the wording tells the
    // user which kind of failure it was.
    EXPECT_EQ(nextMessage(messages), "An error occurred while exporting a file.");
    // Still the 100 bytes of the first export, not the 300 of the new source.
    EXPECT_EQ(QFileInfo(media + "/RadarRecords/a.db").size(), 100);

    // A file in the way of the folder.
    ecs_test::PluggedStick blockedStick("usb-blocked");
    ASSERT_TRUE(blockedStick.mounted());
    const QString blocked = blockedStick.path();
    // A plain file has the folder's name, so the directory cannot be made, which gives the third
    // kind of message.
    writeRecordFile(blocked + "/RadarRecords", 1);
    model.exportSelected(blocked);
    EXPECT_EQ(nextMessage(messages), "An error occurred while exporting. Failed to create directory");
    EXPECT_FALSE(model.isExporting());
}

TEST_F(RadarRecordMediaTest, ExportRunsOnItsNamedThread)
{
    writeRecordFile(recordsDir() + "/a.db", 1);
    ecs_test::PluggedStick stick("usb-named");
    ASSERT_TRUE(stick.mounted());
    const QString media = stick.path();
    // The file is put on the stick beforehand so that the copy fails: the failure writes the log
    // line whose thread this test wants to know.
    ASSERT_TRUE(QDir().mkpath(media + "/RadarRecords"));
    writeRecordFile(media + "/RadarRecords/a.db", 1);
    RecordModel model;
    model.refresh();
    model.selectAll();
    QSignalSpy messages(&model, &RecordModel::exportProcessChanged);

    auto logger = std::make_shared<ThreadNameLogger>();
    velmora::logger::LOG::setLogger(logger);
    model.exportSelected(media);
    const QString message = nextMessage(messages);
    // Put back before the first check that could leave the test, so a failure cannot keep this
    // logger installed for later tests.
    velmora::logger::LOG::setLogger(app->logger);
    EXPECT_EQ(message, "An error occurred while exporting a file.");

    std::lock_guard<std::mutex> lock(logger->mutex);
    // The line is found by its text, and the name stored with it should then be "RadarRecordM ex",
    // the first fifteen characters of the full name.
    const auto line = std::find_if(logger->lines.begin(), logger->lines.end(),
                                   [](const auto& l) { return l.second.find("Failed to export") != std::string::npos; });
    ASSERT_NE(line, logger->lines.end());
    // The kernel keeps fifteen characters of a thread's name.
    EXPECT_EQ(line->first, std::string("RadarRecordM export").substr(0, 15));
}

TEST_F(RadarRecordMediaTest, ExportWhileTheSelectionChangesAndTheRadarModuleAnswers)
{
    for (int i = 0; i < 10; ++i) {
        writeRecordFile(recordsDir() + QString("/s%1.db").arg(i), 128 * 1024);
    }
    ecs_test::PluggedStick stick("usb-busy");
    ASSERT_TRUE(stick.mounted());
    const QString media = stick.path();
    ecs_test::ManualTimeSource time(QDateTime::currentDateTime());
    RecordModel model(nullptr, &time);
    router->target.store(&model);
    model.refresh();
    model.selectAll();
    QSignalSpy messages(&model, &RecordModel::exportProcessChanged);
    model.exportSelected(media);
    // Kept as a std::filesystem::path because Router casts the payload of 73 to that type. It
    // names a file that the export is copying.
    const std::filesystem::path recording = (recordsDir() + "/s0.db").toStdString();
    // A round mixes an answer from the dispatcher's thread with a selection change on this one
    // while the copying goes on. Taking one row out first makes the selectAll that follows fill
    // the selection and not clear it, and processEvents lets results posted to this thread run
    // between rounds.
    for (int round = 0; round < 10; ++round) {
        app->dispatcher->inject(73, recording, platform::DispatcherStandIn::EventIdentity::now("radar"));
        model.setSelection(round, false);
        app->dispatcher->inject(75, std::any{}, platform::DispatcherStandIn::EventIdentity::now("radar"));
        model.selectAll();
        QCoreApplication::processEvents();
    }
    // The last 75 has to be passed on before waiting for the recording to end; otherwise an
    // earlier pause could be taken for the end.
    ASSERT_TRUE(app->dispatcher->flush());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model.isExporting(); }));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model.isRecording(); }));
    EXPECT_EQ(messages.at(0).at(0).toString(), "Export completed successfully.");
    for (int i = 0; i < 10; ++i) {
        // Full size on the stick shows that no copy was cut short or left out by the changes.
        EXPECT_EQ(QFileInfo(media + QString("/RadarRecords/s%1.db").arg(i)).size(), 128 * 1024);
    }
}

TEST_F(RadarRecordMediaTest, DestroyedDuringAnExport)
{
    // Twenty files of 256 KiB, 5 MiB together, give the export enough work to be likely still
    // running when the model goes out of scope.
    for (int i = 0; i < 20; ++i) {
        writeRecordFile(recordsDir() + QString("/r%1.db").arg(i), 256 * 1024);
    }
    ecs_test::PluggedStick stick("usb-shutdown");
    ASSERT_TRUE(stick.mounted());
    const QString media = stick.path();
    {
        RecordModel model;
        model.refresh();
        model.selectAll();
        model.exportSelected(media);
        // The selection is changed and then dropped by the refresh right before the destructor
        // runs, so the export may not depend on either.
        model.setSelection(0, false);
        model.refresh();
    }
    // The model waited for its export: every file is there, whole.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(QFileInfo(media + QString("/RadarRecords/r%1.db").arg(i)).size(), 256 * 1024);
    }
    // Its queued hand-backs died with it.
    QCoreApplication::sendPostedEvents();
}

} // namespace
