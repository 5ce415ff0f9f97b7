#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "utils/WholeFile.h"

namespace velmora::ecs::utils {

// Writes whole files on a thread of its own, so that a caller never waits for the disk: each
// file goes through WholeFile::write (a link in its place moved aside, synced, renamed over the
// old one), and a failure is logged from that thread.
//
// Writes to one path that queue up before the thread reaches them are kept as the newest alone,
// at the place of the first of them; writes to different paths reach the disk in the order they
// were queued. Until a file is on disk, pendingContents answers what it is going to hold, so a
// caller reads back its own write. Nothing queued is lost on an orderly exit: the destructor
// writes what is left before it returns.
class DeferredFileWriter {
public:
    // `threadName` names the writer's thread (at most 15 characters are kept); `writer` stands
    // in for the plain write of each file where a test needs to hold or cut one short.
    explicit DeferredFileWriter(const char* threadName = "FileWriter", WholeFile::Writer writer = {});
    ~DeferredFileWriter();
    DeferredFileWriter(const DeferredFileWriter&) = delete;
    DeferredFileWriter& operator=(const DeferredFileWriter&) = delete;

    // Queues the file's new contents and returns at once.
    void write(const QString& path, const QByteArray& contents);
    // The newest contents queued for the path and not yet on disk (being written counts as not
    // yet); false when nothing is pending for it.
    bool pendingContents(const QString& path, QByteArray& bytes) const;
    // Blocks until everything queued before the call, and since, has been written or has failed.
    void flush();

private:
    void run();
    // Writes one file and logs what went wrong; never throws.
    void writeNow(const QString& path, const QByteArray& contents) const;

    const WholeFile::Writer m_writer;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    // Paths in the order of their first queued write, each once; their newest contents.
    std::deque<QString> m_order;
    QHash<QString, QByteArray> m_queued;
    // What the thread is writing now, still answered as pending until it is on disk.
    QString m_writingPath;
    QByteArray m_writingContents;
    bool m_writing = false;
    bool m_stopping = false;
    // Without a thread (none could be started) every write is made in the caller's call.
    bool m_running = false;
    std::thread m_thread;
};

} // namespace velmora::ecs::utils
