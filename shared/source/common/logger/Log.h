#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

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
            append(value);
        }
        return *this;
    }

    // Process-wide reference to the logger module; set once when the plug-in obtains it.
    static void setLogger(std::weak_ptr<ILogger> logger);
    static std::shared_ptr<ILogger> logger();

private:
    // Text and integers are appended directly; a stream is only built for other values, since
    // constructing one costs more than composing a whole ordinary line.
    void append(const char* text) { m_text += text != nullptr ? text : "(null)"; }
    void append(char* text) { append(static_cast<const char*>(text)); }
    void append(const std::string& text) { m_text += text; }
    void append(std::string_view text) { m_text.append(text.data(), text.size()); }
    void append(char c) { m_text += c; }
    void append(bool value) { m_text += value ? "1" : "0"; }
    template <class T>
    void append(const T& value)
    {
        if constexpr (std::is_integral_v<T>) {
            m_text += std::to_string(value);
        } else if constexpr (std::is_enum_v<T>) {
            m_text += std::to_string(static_cast<std::underlying_type_t<T>>(value));
        } else {
            std::ostringstream stream;
            stream << value;
            m_text += stream.str();
        }
    }

    LogSeverity m_severity;
    std::shared_ptr<ILogger> m_target;
    std::string m_text;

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

// The shortcut code logs under its own module tag, and always under the manager's source name.
#define SHORTCUTS_LOG(severity)                                                                                \
    ::velmora::logger::LOG(::velmora::logger::LogSeverity::severity)                                           \
        << "[ShortcutsManager] ../shared/source/common/GUI/Shortcuts/ShortcutsManager:" << __LINE__ << " "     \
        << __func__ << "() "
