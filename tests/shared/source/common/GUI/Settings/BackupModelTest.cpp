/*
 * Checks how the backup list model takes in found files, orders them and turns engine statuses
 * into busy flags and signals. Two tests call the model's slots directly, in place of an engine.
 * The last one runs a real engine search over a temporary directory and lets its signals cross
 * from the worker thread. A model tester watches all row changes, and the time zone is fixed for
 * the duration of a test because creation times are shown in local time.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <thread>

#include "Backup/Backup.h"
#include "GUI/Settings/BackupModel.h"

using velmora::ecs::Backup;
using velmora::ecs::gui::BackupModel;

namespace {

// Reads one role from all rows, top to bottom, so a test can compare content and order in one
// step.
QStringList column(const BackupModel& model, int role)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        out << model.data(model.index(row), role).toString();
    }
    return out;
}

// Without a started application the model has no engine or dispatcher: its actions answer false
// or do nothing, and the engine's signals are handed to it the way initialize() connects them.
class BackupModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Declared after the model and therefore destroyed before it, so the tester never outlives
        // what it watches.
        tester = std::make_unique<QAbstractItemModelTester>(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        previousTz = qgetenv("TZ");
        // Amsterdam: UTC+1 in March.
        qputenv("TZ", "Europe/Amsterdam");
        // The C library keeps the zone it read earlier until tzset() is called, so each change of
        // TZ is followed by one.
        tzset();
    }
    void TearDown() override
    {
        // An empty value stands for a variable that was not set, and it is removed again instead
        // of being left behind as an empty one.
        if (previousTz.isEmpty()) {
            qunsetenv("TZ");
        } else {
            qputenv("TZ", previousTz);
        }
        tzset();
    }
    // Hands over a path without creating the file, so a backup is accepted or refused by its name.
    void found(const QString& path) { model.onBackupFound(QFileInfo(path)); }

    BackupModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    QByteArray previousTz;
};

TEST_F(BackupModelTest, ListsValidNamesNewestFirstInLocalTime)
{
    // A good name is time, date and version, as in 083015-07032024_1.tar for 08:30:15 on 7 March
    // 2024, version 1. Version 0, a version that is not a number, a prefix, an upper-case suffix
    // and an hour of 99 are each refused, while a doubled .tar still passes.
    const struct {
        const char* file;
        bool listed;
    } rows[] = {
        {"/b/083015-07032024_1.tar", true},
        {"/b/083015-07032024_0.tar", false},
        {"/b/backup.tar", false},
        {"/b/083015-07032024_1.TAR", false},
        {"/b/a_083015-07032024_1.tar", false},
        {"/b/993015-07032024_1.tar", false},
        {"/b/120000-08032024_1.tar", true},
        {"/b/083015-07032024_x.tar", false},
        {"/b/083015-07032024_1.tar.tar", true},
    };
    for (const auto& row : rows) {
        // Taken anew for each name, so a wrong answer for one name does not make the later ones
        // fail.
        const int before = model.rowCount();
        found(row.file);
        EXPECT_EQ(model.rowCount(), before + (row.listed ? 1 : 0)) << row.file;
    }
    // The backup of 8 March arrived second but comes first. The two of 7 March have equal times
    // and keep the order in which they arrived.
    EXPECT_EQ(column(model, BackupModel::FileRole),
              (QStringList{"/b/120000-08032024_1.tar", "/b/083015-07032024_1.tar", "/b/083015-07032024_1.tar.tar"}));
    // 08:30 UTC is 09:30 in Amsterdam.
    EXPECT_EQ(column(model, BackupModel::CreationTimeRole),
              (QStringList{"13:00 08/03/2024", "09:30 07/03/2024", "09:30 07/03/2024"}));
    EXPECT_EQ(model.data(model.index(0), BackupModel::VersionRole).toInt(), 1);
    // The model is a flat list, so a row has no children.
    EXPECT_EQ(model.rowCount(model.index(0)), 0);
    EXPECT_FALSE(model.data(model.index(0), Qt::DisplayRole).isValid());
    // Qt::UserRole is 256, so the model's own roles start at 257 and the version is the third. QML
    // finds the roles by these names.
    EXPECT_EQ(model.roleNames().value(257), "CreationTimeRole");
    EXPECT_EQ(model.roleNames().value(259), "VersionRole");
}

TEST_F(BackupModelTest, StatusesDriveTheBusyFlagsAndSignals)
{
    QSignalSpy backupSignal(&model, &BackupModel::backupStatusChangedSignal);
    QSignalSpy exportSignal(&model, &BackupModel::exportStatusChangedSignal);
    QSignalSpy restoreSignal(&model, &BackupModel::restoreStatusChangedSignal);
    QSignalSpy searchSignal(&model, &BackupModel::searchStatusChangedSignal);
    model.onBackupStatusChanged(Backup::Started);
    EXPECT_TRUE(model.inProgress());
    model.onBackupStatusChanged(Backup::Failed);
    EXPECT_FALSE(model.inProgress());
    // For a backup both the start and the end are signalled. Export and search below signal the
    // end only.
    EXPECT_EQ(backupSignal.size(), 2);
    model.onExportStatusChanged(Backup::Started);
    EXPECT_EQ(exportSignal.size(), 0);
    // The flag is set by hand, so the check after Finished shows that this status clears it.
    model.setInProgress(true);
    model.onExportStatusChanged(Backup::Finished);
    EXPECT_FALSE(model.inProgress());
    ASSERT_EQ(exportSignal.size(), 1);
    EXPECT_EQ(exportSignal.at(0).at(0).toInt(), 1);
    model.setSearchInProgress(true);
    model.onSearchStatusChanged(Backup::Started);
    EXPECT_TRUE(model.searchInProgress());
    model.onSearchStatusChanged(Backup::Finished);
    EXPECT_FALSE(model.searchInProgress());
    EXPECT_EQ(searchSignal.size(), 1);
    // With no event dispatcher a finished restore sends nothing but still tells the page.
    model.onRestoreStatusChanged(Backup::Started);
    EXPECT_TRUE(model.inProgress());
    model.onRestoreStatusChanged(Backup::Finished);
    EXPECT_FALSE(model.inProgress());
    // A restore signals both statuses, so the finished one is the second entry, at index 1.
    ASSERT_EQ(restoreSignal.size(), 2);
    EXPECT_EQ(restoreSignal.at(1).at(0).toInt(), 1);

    found("/b/083015-07032024_1.tar");
    EXPECT_FALSE(model.exportBackup(-1, "/tmp"));
    // The list has one row here, so rowCount() is 1, the first index past the end.
    EXPECT_FALSE(model.exportBackup(model.rowCount(), "/tmp"));
    EXPECT_FALSE(model.deleteBackup(0)); // no engine
    // A refused deletion must leave the row in the list, and none of the refused calls may leave
    // the busy flag set.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_FALSE(model.inProgress());
}

// A real search of an engine, delivered as initialize() connects it: blocking-queued from the
// pool thread, while the tester checks every insertion.
TEST_F(BackupModelTest, SearchFillsTheListThroughBlockingQueuedSignals)
{
    QTemporaryDir dir;
    // Makes the engine search below the temporary directory, where the loop puts its files under
    // media.
    qputenv("ECS_SYSTEM_ROOT", QFile::encodeName(dir.path()));
    for (const char* name : {"usb/a/083015-07032024_1.tar", "usb/b/090000-07032024_1.tar", "usb/c/080000-07032024_1.tar",
                             "usb/readme.txt"}) {
        const QString path = dir.path() + "/media/" + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Opening for writing creates an empty file, but not its directory, hence mkpath before
        // it.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Backup backup;
    // The emitting thread waits until the slot has run here. That works only because the search
    // runs on another thread; on this one the call would wait for itself forever.
    QObject::connect(&backup, &Backup::backupFound, &model, &BackupModel::onBackupFound, Qt::BlockingQueuedConnection);
    QObject::connect(&backup, &Backup::searchStatusChanged, &model, &BackupModel::onSearchStatusChanged,
                     Qt::BlockingQueuedConnection);
    QSignalSpy done(&model, &BackupModel::searchStatusChangedSignal);
    ASSERT_TRUE(backup.startSearchBackup());
    // The slots run while this wait spins the event loop, so the signal cannot slip by between the
    // start and the wait. The limit is one minute.
    EXPECT_TRUE(done.wait(60000));
    EXPECT_EQ(column(model, BackupModel::FileRole).size(), 3);
    QStringList files = column(model, BackupModel::FileRole);
    for (QString& file : files) {
        file = QFileInfo(file).fileName();
    }
    // The directories a, b and c hold 08:30, 09:00 and 08:00, so the order of the walk differs
    // from the expected one and the model has to sort. The text file is left out.
    EXPECT_EQ(files, (QStringList{"090000-07032024_1.tar", "083015-07032024_1.tar", "080000-07032024_1.tar"}));
    qunsetenv("ECS_SYSTEM_ROOT");
}

} // namespace
