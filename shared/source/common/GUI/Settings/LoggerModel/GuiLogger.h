#pragma once

#include <mutex>

#include "logger/BaseLogger.h"

namespace velmora::ecs::gui {

class LoggerModel;

// The system-log page's child logger: the process logger hands it every line it accepts, on
// whatever thread logs, and it hands each on to the page as a record with a severity prefix.
class GuiLogger : public logger::BaseLogger {
public:
    explicit GuiLogger(LoggerModel* owner);

    void log(logger::LogSeverity severity, const std::string& line) override;
    // Called by the owner before it goes; a line being handed on meanwhile finishes first.
    void clearOwner();

    static const char* prefix(logger::LogSeverity severity);

private:
    // Recursive: a direct receiver of the record on the logging thread may log in turn.
    std::recursive_mutex m_ownerMutex;
    LoggerModel* m_owner;
};

} // namespace velmora::ecs::gui
