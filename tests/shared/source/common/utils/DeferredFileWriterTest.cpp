#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <unistd.h>

#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "utils/DeferredFileWriter.h"

using velmora::ecs::utils::DeferredFileWriter;
using velmora::ecs::utils::WholeFile;

namespace {

QByteArray writtenBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Stands in for the writer's plain write: records which file each write was for, and holds the
// writer's thread inside the write of one file name until the test lets it go.
class HeldWrites {
public:
    explicit HeldWrites(QString heldName) : m_heldName(std::move(heldName)) {}

    WholeFile::Writer writer()
    {
        return [this](QIODevice& device, const QByteArray& bytes) {
            const auto* file = qobject_cast<QSaveFile*>(&device);
            const QString name = file != nullptr ? QFileInfo(file->fileName()).fileName() : QString();
            std::unique_lock<std::mutex> lock(m_mutex);
            m_names << name;
            if (name == m_heldName) {
                ++m_held;
                m_changed.notify_all();
                m_changed.wait(lock, [this] { return m_released; });
            }
            lock.unlock();
            return device.write(bytes);
        };
    }
    // Waits until the writer's thread is held for the `count`-th time; generous, never a sleep.
    bool waitUntilHeld(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(60), [&] { return m_held >= count; });
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    QStringList names() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_names;
    }

private:
    const QString m_heldName;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QStringList m_names;
    int m_held = 0;
    bool m_released = false;
};

class DeferredFileWriterTest : public ::testing::Test {
protected:
    void SetUp() override { velmora::logger::LOG::setLogger(logger); }
    void TearDown() override { velmora::logger::LOG::setLogger({}); }

    QString path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    QTemporaryDir dir;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
};

} // namespace

// While the thread is busy, the writes queued for one file leave only the newest, at the place of
// the first of them; the files reach the disk in the order they were first queued.
TEST_F(DeferredFileWriterTest, QueuedWritesToOneFileKeepTheNewestAndFilesKeepTheirOrder)
{
    HeldWrites held("held.json");
    DeferredFileWriter writer("TestWriter", held.writer());
    writer.write(path("held.json"), "held 1");
    ASSERT_TRUE(held.waitUntilHeld(1));

    struct Write {
        const char* name;
        const char* contents;
    };
    const Write writes[] = {{"a.json", "a 1"}, {"b.json", "b 1"}, {"a.json", "a 2"}, {"c.json", "c 1"},
                            {"b.json", "b 2"}, {"a.json", "a 3"}, {"held.json", "held 2"}};
    for (const Write& w : writes) {
        writer.write(path(w.name), w.contents);
    }
    // Nothing but the held file has been started, and that is not on disk yet.
    EXPECT_EQ(held.names(), QStringList{"held.json"});
    for (const char* name : {"a.json", "b.json", "c.json", "held.json"}) {
        EXPECT_FALSE(QFile::exists(path(name))) << name;
    }

    held.release();
    writer.flush();
    EXPECT_EQ(held.names(), (QStringList{"held.json", "a.json", "b.json", "c.json", "held.json"}));
    const Write onDisk[] = {{"a.json", "a 3"}, {"b.json", "b 2"}, {"c.json", "c 1"}, {"held.json", "held 2"}};
    for (const Write& w : onDisk) {
        EXPECT_EQ(writtenBytes(path(w.name)), QByteArray(w.contents)) << w.name;
    }
    // Nothing but the files themselves: no temporary file is left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"a.json", "b.json", "c.json", "held.json"}));
    EXPECT_TRUE(logger->lines().empty());
}

// A reader sees its own write before it is on disk: the newest queued contents first, then the
// contents being written, and the disk itself once the write is done.
TEST_F(DeferredFileWriterTest, PendingContentsAnswerWhatTheFileIsGoingToHold)
{
    HeldWrites held("f.json");
    DeferredFileWriter writer("TestWriter", held.writer());
    QByteArray bytes = "untouched";
    EXPECT_FALSE(writer.pendingContents(path("f.json"), bytes));
    EXPECT_EQ(bytes, QByteArray("untouched"));

    writer.write(path("f.json"), "first");
    ASSERT_TRUE(held.waitUntilHeld(1));
    // Being written, not yet on disk.
    ASSERT_TRUE(writer.pendingContents(path("f.json"), bytes));
    EXPECT_EQ(bytes, QByteArray("first"));
    EXPECT_FALSE(QFile::exists(path("f.json")));
    // A newer version queued meanwhile is what the file will hold.
    writer.write(path("f.json"), "second");
    ASSERT_TRUE(writer.pendingContents(path("f.json"), bytes));
    EXPECT_EQ(bytes, QByteArray("second"));
    EXPECT_FALSE(writer.pendingContents(path("other.json"), bytes));

    held.release();
    writer.flush();
    EXPECT_FALSE(writer.pendingContents(path("f.json"), bytes));
    EXPECT_EQ(writtenBytes(path("f.json")), QByteArray("second"));
    // Both versions were written, the second over the first.
    EXPECT_EQ(held.names(), (QStringList{"f.json", "f.json"}));
}

// The destructor writes everything still queued before it returns.
TEST_F(DeferredFileWriterTest, NothingQueuedIsLostWhenTheWriterGoes)
{
    constexpr int kFiles = 40;
    {
        DeferredFileWriter writer;
        for (int i = 0; i < kFiles; ++i) {
            const QByteArray name = QByteArray::number(i) + ".json";
            writer.write(path(name.constData()), "old " + name);
            writer.write(path(name.constData()), "new " + name);
        }
    }
    for (int i = 0; i < kFiles; ++i) {
        const QByteArray name = QByteArray::number(i) + ".json";
        EXPECT_EQ(writtenBytes(path(name.constData())), "new " + name) << name.constData();
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), kFiles);
}

// A file that cannot be written is logged from the writer's thread, with its path, and the writes
// after it are made all the same; a link in a file's place is moved aside, never written through.
TEST_F(DeferredFileWriterTest, AFailureIsLoggedAndLaterWritesAreMade)
{
    DeferredFileWriter writer;
    ASSERT_TRUE(QDir().mkdir(path("taken.json")));
    ASSERT_TRUE(QFile(path("target")).open(QIODevice::WriteOnly));
    const QByteArray target = QFile::encodeName(path("target"));
    ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(path("link.json")).constData()), 0);

    writer.write(path("taken.json"), "refused");
    writer.write(path("after.json"), "written");
    writer.write(path("link.json"), "beside the link");
    writer.flush();
    EXPECT_EQ(logger->count("Не удалось открыть файл для записи:" + path("taken.json").toStdString()), 1);
    EXPECT_TRUE(QFileInfo(path("taken.json")).isDir());
    QByteArray bytes;
    EXPECT_FALSE(writer.pendingContents(path("taken.json"), bytes));
    EXPECT_EQ(writtenBytes(path("after.json")), QByteArray("written"));
    EXPECT_EQ(logger->count("Не удалось открыть файл для записи:"), 1);

    EXPECT_TRUE(logger->contains(path("link.json").toStdString() + " was a symlink (to " + target.toStdString() +
                                 "), not written through: moved aside as " + path("link.json.bad").toStdString()));
    EXPECT_FALSE(QFileInfo(path("link.json")).isSymLink());
    EXPECT_EQ(writtenBytes(path("link.json")), QByteArray("beside the link"));
    EXPECT_EQ(writtenBytes(path("target")), QByteArray());

    // Once the place is free, the same file is written.
    ASSERT_TRUE(QDir().rmdir(path("taken.json")));
    writer.write(path("taken.json"), "now written");
    writer.flush();
    EXPECT_EQ(writtenBytes(path("taken.json")), QByteArray("now written"));
    EXPECT_EQ(logger->count("Не удалось открыть файл для записи:"), 1);
}

// A write cut short leaves the old file as it was and is logged.
TEST_F(DeferredFileWriterTest, AWriteCutShortKeepsTheOldFile)
{
    {
        DeferredFileWriter writer;
        writer.write(path("f.json"), "old");
    }
    DeferredFileWriter cutting("TestWriter",
                               [](QIODevice& device, const QByteArray& bytes) { return device.write(bytes.left(2)); });
    cutting.write(path("f.json"), "new and longer");
    cutting.flush();
    EXPECT_EQ(writtenBytes(path("f.json")), QByteArray("old"));
    EXPECT_TRUE(logger->contains("Не удалось открыть файл для записи:" + path("f.json").toStdString()));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"f.json"});
}
