#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "logger/ILogger.h"
#include "logger/LogSeverity.h"

namespace velmora::logger {

// One log line. Built in a statement, handed to the logger module when destroyed.
// Lines written before the logger is known, or after it is gone, are dropped.
class LOG {
public:
    explicit LOG(LogSeverity severity);
    ~LOG();

    LOG(const LOG&) = delete;
    LOG& operator=(const LOG&) = delete;

    template <class T>
    LOG& operator<<(const T& value)
    {
        if (m_target) {
            m_stream << value;
        }
        return *this;
    }

    // Process-wide reference to the logger module; set once when the plug-in obtains it.
    static void setLogger(std::weak_ptr<ILogger> logger);
    static std::shared_ptr<ILogger> logger();

private:
    LogSeverity m_severity;
    std::shared_ptr<ILogger> m_target;
    std::ostringstream m_stream;

    // The weak reference, swapped atomically so that lines from any thread can read it
    // while a test or the plug-in replaces it.
    static std::shared_ptr<const std::weak_ptr<ILogger>> m_logger;
};

} // namespace velmora::logger

// ECS_LOG(ERROR) << "OwnShip is nullptr";
// gives "[Ecs] <source path>:<line> <function>() OwnShip is nullptr".
#define ECS_LOG(severity)                                                                                      \
    ::velmora::logger::LOG(::velmora::logger::LogSeverity::severity)                                           \
        << "[Ecs] " << __FILE__ << ":" << __LINE__ << " " << __func__ << "() "
