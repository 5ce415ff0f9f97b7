#include "utils/DeferredFileWriter.h"

#include <exception>
#include <string>
#include <system_error>
#include <utility>

#include <pthread.h>

#include "logger/Log.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::utils {

DeferredFileWriter::DeferredFileWriter(const char* threadName, WholeFile::Writer writer) : m_writer(std::move(writer))
{
    const std::string name = std::string(threadName != nullptr ? threadName : "FileWriter").substr(0, 15);
    try {
        m_thread = std::thread([this, name] {
            pthread_setname_np(pthread_self(), name.c_str());
            run();
        });
        m_running = true;
    } catch (const std::system_error& error) {
        ECS_LOG(ERROR) << "the file writer's thread cannot start, files are written at once: " << error.what();
    }
}

DeferredFileWriter::~DeferredFileWriter()
{
    if (!m_running) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The thread writes everything still queued before it ends.
    m_thread.join();
}

void DeferredFileWriter::write(const QString& path, const QByteArray& contents)
{
    if (!m_running) {
        writeNow(path, contents);
        return;
    }
    try {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto queued = m_queued.find(path);
        if (queued != m_queued.end()) {
            queued.value() = contents;
            return;
        }
        // A path in the order always has its contents: the thread would write an empty file.
        m_queued.insert(path, contents);
        try {
            m_order.push_back(path);
        } catch (...) {
            m_queued.remove(path);
            throw;
        }
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "Не удалось открыть файл для записи:" << path.toStdString() << " (" << error.what() << ")";
        return;
    }
    m_wake.notify_one();
}

bool DeferredFileWriter::pendingContents(const QString& path, QByteArray& bytes) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto queued = m_queued.constFind(path);
    if (queued != m_queued.constEnd()) {
        bytes = queued.value();
        return true;
    }
    if (m_writing && m_writingPath == path) {
        bytes = m_writingContents;
        return true;
    }
    return false;
}

void DeferredFileWriter::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_order.empty() && !m_writing; });
}

void DeferredFileWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return !m_order.empty() || m_stopping; });
        if (m_order.empty()) {
            return;
        }
        m_writingPath = m_order.front();
        m_order.pop_front();
        m_writingContents = m_queued.take(m_writingPath);
        m_writing = true;
        // Implicitly shared copies: the bytes are not copied, and the caller may queue a newer
        // version of the same file meanwhile.
        const QString path = m_writingPath;
        const QByteArray contents = m_writingContents;
        lock.unlock();
        writeNow(path, contents);
        lock.lock();
        m_writing = false;
        m_writingPath.clear();
        m_writingContents.clear();
        if (m_order.empty()) {
            m_idle.notify_all();
        }
    }
}

void DeferredFileWriter::writeNow(const QString& path, const QByteArray& contents) const
{
    try {
        QString error;
        QString movedAside;
        const bool written =
            WholeFile::write(path, contents, error, &movedAside, m_writer) == WholeFile::WriteResult::Written;
        if (!movedAside.isEmpty()) {
            ECS_LOG(WARNING) << movedAside.toStdString();
        }
        if (!written) {
            ECS_LOG(ERROR) << "Не удалось открыть файл для записи:" << path.toStdString();
        }
    } catch (const std::exception& error) {
        ECS_LOG(ERROR) << "Не удалось открыть файл для записи:" << path.toStdString() << " (" << error.what() << ")";
    } catch (...) {
        ECS_LOG(ERROR) << "Не удалось открыть файл для записи:" << path.toStdString();
    }
}

} // namespace velmora::ecs::utils
