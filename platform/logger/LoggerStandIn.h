#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "logger/BaseLogger.h"

namespace platform {

// The console's logger on a small scale: every accepted line goes whole to stderr (optional),
// a file (optional) and an in-memory capture that tests read back.
class LoggerStandIn : public velmora::logger::BaseLogger {
public:
    struct Line {
        velmora::logger::LogSeverity severity;
        std::string text;
    };

    explicit LoggerStandIn(bool toStderr = false, const std::string& filePath = {});

    void log(velmora::logger::LogSeverity severity, const std::string& line) override;
    void flush() override;

    // Test control.
    std::vector<Line> lines() const;
    void clear();
    bool waitForLine(const std::string& substring, int timeoutMs);
    int count(const std::string& substring) const;
    bool contains(const std::string& substring) const { return count(substring) > 0; }
    void setCaptureLimit(size_t maxLines);

    static const char* severityName(velmora::logger::LogSeverity severity);

private:
    bool m_toStderr;
    mutable std::mutex m_mutex;
    std::condition_variable m_lineAdded;
    std::deque<Line> m_lines;
    size_t m_captureLimit = 100000;
    std::ofstream m_file;
};

} // namespace platform
