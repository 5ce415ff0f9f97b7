#pragma once

#include <memory>
#include <string>

#include "host/IBaseInterface.h"
#include "logger/LogSeverity.h"

namespace velmora::logger {

class ILogger : public IBaseInterface {
public:
    virtual void setLogSeverity(LogSeverity min, LogSeverity max) = 0;
    // One finished line; called from any thread, concurrently.
    virtual void log(LogSeverity severity, const std::string& line) = 0;
    virtual void flush() = 0;
    virtual void setChild(std::weak_ptr<ILogger> child) = 0;
    virtual std::weak_ptr<ILogger> getChild() const = 0;
};

} // namespace velmora::logger
