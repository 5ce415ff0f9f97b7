/*
 * Writes each accepted line to stderr and a file, as configured, and keeps it in a bounded
 * in-memory list, then passes it to a child logger. One mutex covers the outputs and the list, and
 * a condition variable wakes threads waiting for a text to appear.
 */
#include "LoggerStandIn.h"

#include <chrono>

namespace platform {

LoggerStandIn::LoggerStandIn(bool toStderr, const std::string& filePath) : m_toStderr(toStderr)
{
    if (!filePath.empty()) {
        m_file.open(filePath, std::ios::app);
    }
}

const char* LoggerStandIn::severityName(velmora::logger::LogSeverity severity)
{
    static const char* names[] = {"TRACE", "DEBUG", "INFO", "WARNING", "ERROR", "FATAL", "ALERT"};
    const int index = static_cast<int>(severity);
    // The bounds match the table's seven entries: 3 gives WARNING, while 7 or a negative value
    // gives UNKNOWN instead of reading outside it.
    return index >= 0 && index <= 6 ? names[index] : "UNKNOWN";
}

void LoggerStandIn::log(velmora::logger::LogSeverity severity, const std::string& line)
{
    if (!accepts(severity)) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // One write call per line, under the lock, so that lines from several threads never interleave.
        const std::string out = std::string(severityName(severity)) + " " + line + "\n";
        if (m_toStderr) {
            std::fwrite(out.data(), 1, out.size(), stderr);
        }
        if (m_file.is_open()) {
            m_file << out;
        }
        m_lines.push_back({severity, line});
        while (m_lines.size() > m_captureLimit) {
            m_lines.pop_front();
        }
    }
    m_lineAdded.notify_all();
    // Runs after the lock is released, so a slow child does not keep other threads out of this
    // logger.
    if (auto child = getChild().lock()) {
        child->log(severity, line);
    }
}

void LoggerStandIn::flush()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_file.is_open()) {
        m_file.flush();
    }
    std::fflush(stderr);
}

std::vector<LoggerStandIn::Line> LoggerStandIn::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_lines.begin(), m_lines.end()};
}

void LoggerStandIn::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.clear();
}

int LoggerStandIn::count(const std::string& substring) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int n = 0;
    for (const auto& line : m_lines) {
        if (line.text.find(substring) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

bool LoggerStandIn::waitForLine(const std::string& substring, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate also runs before the first wait, so a line already captured answers at once;
    // call clear first if only new lines should count.
    return m_lineAdded.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& line : m_lines) {
            if (line.text.find(substring) != std::string::npos) {
                return true;
            }
        }
        return false;
    });
}

void LoggerStandIn::setCaptureLimit(size_t maxLines)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Takes effect at the next accepted line, which trims the list.
    m_captureLimit = maxLines;
}

} // namespace platform
